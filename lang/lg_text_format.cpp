/*
 * Expands a language text's pattern without printf: FormatLgText finds each '%', ParseDirective
 * reads its flags, width, precision and conversion, and Convert renders the next argument through
 * Digits and pads it to the width; any sequence ParseDirective rejects is copied as it stands.
 */
#include "lang/lg_text_format.h"

#include <fmt/core.h>

#include <optional>

namespace vx {

namespace {

// One parsed conversion: width 0 means no padding, and an absent precision differs from precision
// 0, since "%.s" truncates a text to nothing.
struct Directive {
  bool left = false;
  bool zero = false;
  int width = 0;
  std::optional<int> precision;
  char conversion = 0;
};

// Up to two decimal digits at `text[i]`; more digits make the sequence
// literal.
std::optional<int> SmallNumber(std::string_view text, size_t& i) {
  int value = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // A third digit ends the parse, so "%123d" is copied literally.
    if (++digits > 2) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

// Parses the conversion after the "%" at `start`; on success `end` is the
// position after it.
std::optional<Directive> ParseDirective(std::string_view text, size_t start, size_t& end) {
  Directive directive;
  size_t i = start + 1;
  for (; i < text.size() && (text[i] == '-' || text[i] == '0'); ++i) {
    (text[i] == '-' ? directive.left : directive.zero) = true;
  }
  const std::optional<int> width = SmallNumber(text, i);
  if (!width) return std::nullopt;
  directive.width = *width;
  if (i < text.size() && text[i] == '.') {
    ++i;
    directive.precision = SmallNumber(text, i);
    if (!directive.precision) return std::nullopt;
  }
  if (i >= text.size()) return std::nullopt;
  const char c = text[i];
  // Any other conversion letter, such as 'f', makes the whole sequence literal.
  if (c != 's' && c != 'd' && c != 'u' && c != 'x' && c != 'X') return std::nullopt;
  directive.conversion = c;
  end = i + 1;
  return directive;
}

std::string Digits(const TXTextArg& arg, char conversion, bool& negative) {
  negative = false;
  const auto& v = arg.Value();
  // A text argument skips number formatting whatever the conversion, so "%x" of "ab" gives "ab".
  if (const auto* text = std::get_if<std::string>(&v)) return *text;  // shown as it is
  uint64_t magnitude;
  if (const auto* s = std::get_if<int64_t>(&v)) {
    const bool asSigned = conversion == 'd';
    negative = asSigned && *s < 0;
    // Only '%d' treats a negative value as signed; under 'u', 'x' or 'X', -1 prints as
    // ffffffffffffffff in hexadecimal. Subtracting from 0 in unsigned arithmetic gives the
    // magnitude of INT64_MIN without overflow.
    magnitude = negative ? 0 - static_cast<uint64_t>(*s) : static_cast<uint64_t>(*s);
  } else {
    magnitude = std::get<uint64_t>(v);
  }
  switch (conversion) {
    case 'x':
      return fmt::format("{:x}", magnitude);
    case 'X':
      return fmt::format("{:X}", magnitude);
    default:
      return fmt::format("{}", magnitude);
  }
}

std::string Convert(const Directive& directive, const TXTextArg& arg) {
  std::string body;
  bool negative = false;
  if (directive.conversion == 's') {
    // A number under '%s' prints as signed decimal, and its sign joins the body so that precision
    // counts it: -123 with "%.2s" gives "-1".
    body = Digits(arg, 'd', negative);
    if (negative) body.insert(0, "-");
    negative = false;
    if (directive.precision && body.size() > static_cast<size_t>(*directive.precision)) {
      body.resize(static_cast<size_t>(*directive.precision));
    }
  } else {
    body = Digits(arg, directive.conversion, negative);
    const bool numeric = !std::holds_alternative<std::string>(arg.Value());
    // For numbers, precision is the minimum digit count, not counting the sign: 7 with "%.3d"
    // gives "007"; a text under a numeric conversion is not padded.
    if (numeric && directive.precision && body.size() < static_cast<size_t>(*directive.precision)) {
      body.insert(0, static_cast<size_t>(*directive.precision) - body.size(), '0');
    }
  }
  const size_t width = static_cast<size_t>(directive.width);
  const size_t used = body.size() + (negative ? 1 : 0);
  std::string out;
  if (used < width && !directive.left) {
    // Zeros pad only right-justified numbers without precision, and the sign goes before them: -5
    // with "%04d" gives "-005".
    const bool zeros = directive.zero && directive.conversion != 's' && !directive.precision;
    if (zeros) {
      if (negative) out += '-';
      out.append(width - used, '0');
      return out + body;
    }
    out.append(width - used, ' ');
  }
  if (negative) out += '-';
  out += body;
  if (used < width && directive.left) out.append(width - used, ' ');
  return out;
}

}  // namespace

std::string FormatLgText(std::string_view pattern, std::span<const TXTextArg> args) {
  std::string out;
  out.reserve(pattern.size());
  size_t next = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t percent = pattern.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(pattern.substr(i));
      break;
    }
    out.append(pattern.substr(i, percent - i));
    if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
      out += '%';
      i = percent + 2;
      continue;
    }
    size_t end = 0;
    const std::optional<Directive> directive = ParseDirective(pattern, percent, end);
    if (!directive) {
      // The lone '%' is kept and scanning resumes right after it, so a trailing '%' or "%q"
      // survives unchanged.
      out += '%';
      i = percent + 1;
      continue;
    }
    if (next < args.size()) out += Convert(*directive, args[next]);  // missing: empty text
    ++next;
    i = end;
  }
  return out;
}

}  // namespace vx
