/*
 * Keeps the lines in a vector, converts them to and from one CR LF separated text, and finds lines
 * ignoring ASCII case.
 */
#include "core/string_list.h"

#include <stdexcept>

#include "core/strings.h"

namespace vx {

void TStrings::Insert(int index, std::string line) {
  // index may equal Count, which appends the line at the end.
  if (index < 0 || index > Count()) throw std::out_of_range("string list index out of bounds");
  lines_.insert(lines_.begin() + index, std::move(line));
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("string list index out of bounds");
  lines_.erase(lines_.begin() + index);
}

int TStrings::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SameText(lines_[i], s)) return static_cast<int>(i);
  }
  return -1;
}

std::string TStrings::Text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, end - start));
    // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines while "a\n\nb"
    // gives "a", "" and "b"; a trailing break ends the loop without adding an empty line.
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

void TStrings::Assign(const TPersistent* source) {
  if (auto* other = dynamic_cast<const TStrings*>(source)) {
    // Assigning a list to itself is skipped; a source that is not a TStrings goes on to
    // TPersistent::Assign.
    if (other != this) lines_ = other->lines_;
    return;
  }
  TPersistent::Assign(source);
}

}  // namespace vx
