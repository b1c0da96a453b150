/*
 * Builds the parameter set in one of three ways: from the NUL-separated /proc/self/cmdline, from
 * arguments already split, or from one text split at blanks that lie outside quotes. Every route
 * ends in AddPiece, which appends the dequoted piece to Items. For every piece but the first,
 * AddPiece also stores the normalised name and the dequoted value in Values, where a later piece
 * with the same name overwrites an earlier one.
 */
#include "host/params.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/strings.h"

namespace vx {

namespace {

// The text without its enclosing double quotes, a doubled quote inside
// counting as one; a text that is not enclosed stays as it is.
std::string Dequote(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::string(s);
  std::string out;
  const std::string_view inner = s.substr(1, s.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // A doubled quote appends one quote and skips the second, so the quoted text "a""b" gives a"b.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t from = 0;
  while (from < all.size()) {
    size_t end = all.find('\0', from);
    // A tail without a closing NUL is still taken as an argument.
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(from, end - from));
    from = end + 1;
  }
  return args;
}

}  // namespace

std::string NormalizeParamName(std::string_view name) {
  std::string lower = LowerCase(name);
  std::string_view rest = lower;
  while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return std::string(rest);
}

// The temporary vector lives until the delegated constructor has finished reading it.
TNxParams::TNxParams() : TNxParams(std::span<const std::string>(ProcessArguments())) {}

TNxParams::TNxParams(std::span<const std::string> arguments) {
  for (const std::string& piece : arguments) AddPiece(piece);
}

TNxParams::TNxParams(std::string_view commandLine) {
  std::string text(commandLine);
  // Real tabs become blanks first, so that afterwards the only tabs are protected blanks, which
  // each piece turns back below.
  std::replace(text.begin(), text.end(), '\t', ' ');
  // Blanks inside quotes become tabs so that they do not split the text.
  for (size_t open = text.find('"'); open != std::string::npos;) {
    const size_t close = text.find('"', open + 1);
    // An opening quote without a match leaves the rest of the text unprotected, so its blanks
    // still split.
    if (close == std::string::npos) break;
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(open),
                 text.begin() + static_cast<std::ptrdiff_t>(close), ' ', '\t');
    // Quotes pair up from left to right: in a "b c" d, the text "b c" stays one piece.
    open = text.find('"', close + 1);
  }
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  // An empty or all-blank text adds no piece, so Items stays empty.
  if (rest.empty()) return;
  for (;;) {
    // Consecutive blanks give empty pieces, and AddPiece records them under the empty name.
    const size_t blank = rest.find(' ');
    std::string piece(rest.substr(0, blank));
    std::replace(piece.begin(), piece.end(), '\t', ' ');
    AddPiece(piece);
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
}

void TNxParams::AddPiece(std::string_view piece) {
  // The first piece is the program path; it goes into Items only and never becomes a parameter.
  const bool first = Items.empty();
  Items.push_back(Dequote(piece));
  if (first) return;
  // The split happens on the raw piece and the value is dequoted afterwards: -path:"C:\x" gives
  // name -path and value C:\x.
  const size_t sep = piece.find_first_of(":=");
  const std::string_view name = piece.substr(0, sep);
  const std::string value =
      sep == std::string_view::npos ? std::string() : Dequote(piece.substr(sep + 1));
  Values[NormalizeParamName(name)] = value;
}

bool TNxParams::HasParam(std::string_view name) const {
  return Values.contains(NormalizeParamName(name));
}

std::string TNxParams::GetParam(std::string_view name) const {
  const auto it = Values.find(NormalizeParamName(name));
  return it == Values.end() ? std::string() : it->second;
}

void TNxParams::Clear() {
  Items.clear();
  Values.clear();
}

}  // namespace vx
