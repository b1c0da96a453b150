/*
 * Turns an item's Value text into a registry value. RegValueFromText trims the text and dispatches
 * on the value type. Integers go through RegIntegerFromText. Floating-point kinds are rebuilt as a
 * plain decimal text from digit-only parts, parsed by ParseFloat and stored as eight little-endian
 * bytes by RegDoubleValue.
 */
#include "install/reg_values.h"

#include <bit>
#include <charconv>
#include <limits>
#include <string>

#include "core/strings.h"

namespace vx {

namespace {

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Up to eight hexadecimal digits as a 32-bit pattern.
std::optional<uint32_t> ParseHex32(std::string_view digits) {
  // More than eight digits would not fit 32 bits, and from_chars must consume every character, so
  // "1G" is rejected.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, 16);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// "<sign><whole>.<fraction>" read as one decimal number; a whole or fraction
// part that is not made of digits counts as 0.
double DecimalFromParts(bool negative, std::string_view whole, std::string_view fraction) {
  // Example: negative, "12", "x5" builds "-12.0", which gives -12.0.
  std::string text = negative ? "-" : "";
  text += whole.empty() || !AllDigits(whole) ? "0" : std::string(whole);
  text += '.';
  text += fraction.empty() || !AllDigits(fraction) ? "0" : std::string(fraction);
  return ParseFloat(text).value_or(0.0);
}

bool BooleanFromText(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case 'T':
    case 't':
      return true;
    case 'F':
    case 'f':
      return false;
    default:
      // Any other text follows the integer rule: "2" gives 1 and "yes" reads as 0.
      return RegIntegerFromText(text) != 0;
  }
}

double FloatFromText(std::string_view text) {
  bool negative = false;
  // The sign is taken off here so that the parts hold digits only. "-1.5" becomes whole "1" and
  // fraction "5"; "1.2.3" keeps fraction "2.3", which is not all digits, so it yields 1.0.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return DecimalFromParts(negative, text, {});
  return DecimalFromParts(negative, text.substr(0, dot), text.substr(dot + 1));
}

double TimeFromText(std::string_view text) {
  // Example: "25" becomes "0.25".
  return DecimalFromParts(false, {}, text);
}

}  // namespace

int32_t RegIntegerFromText(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  std::string_view digits = text;
  // The sign is stripped only to find a hex prefix; the decimal branch parses the whole trimmed
  // text, sign included.
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  std::optional<uint32_t> hex;
  if (digits.starts_with('$')) {
    hex = ParseHex32(digits.substr(1));
  } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
    hex = ParseHex32(digits.substr(2));
  } else {
    const std::optional<int64_t> value = ParseInt64(text);
    // An out-of-range value yields 0; it is not clamped.
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
      return 0;
    return static_cast<int32_t>(*value);
  }
  if (!hex) return 0;
  // A negated hex value wraps modulo 2^32, so "-$1" and "$FFFFFFFF" both give -1.
  const uint32_t pattern = negative ? 0u - *hex : *hex;
  return static_cast<int32_t>(pattern);
}

TXRegValue RegDoubleValue(double value) {
  // The least significant byte goes first whatever the host's byte order.
  uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string bytes(8, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return TXRegValue::Binary(bytes);
}

TXRegValue RegValueFromText(TXUIRegValues type, std::string_view text) {
  // Only optrString and an unknown type keep the untrimmed text.
  const std::string_view trimmed = Trim(text);
  switch (type) {
    case optrBoolean:
      return TXRegValue::Dword(BooleanFromText(trimmed) ? 1 : 0);
    case optrString:
      return TXRegValue::String(text);
    case optrInteger:
      return TXRegValue::Dword(static_cast<uint32_t>(RegIntegerFromText(trimmed)));
    case optrFloat:
    case optrDateTime:
      return RegDoubleValue(FloatFromText(trimmed));
    case optrDate:
      // The day number is widened from the integer to a double.
      return RegDoubleValue(RegIntegerFromText(trimmed));
    case optrTime:
      return RegDoubleValue(TimeFromText(trimmed));
  }
  // A type the enumeration does not know is written as the text it is.
  return TXRegValue::String(text);
}

}  // namespace vx
