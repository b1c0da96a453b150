/*
 * Converts binary property data to and from hexadecimal text. Encoding writes two upper-case
 * digits per byte and breaks the line every 32 bytes; decoding pairs digits of either case while
 * skipping whitespace.
 */
#include "persist/hex_text.h"

namespace vx {

namespace {

constexpr size_t kBytesPerLine = 32;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b';
}

}  // namespace

std::string BytesToHexLines(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // This is an upper bound. Example: 64 bytes reserve 132 characters, but only one CR LF is
  // written, since none comes before the first byte or after the last.
  out.reserve(size * 2 + (size / kBytesPerLine) * 2);
  for (size_t i = 0; i < size; ++i) {
    if (i > 0 && i % kBytesPerLine == 0) out += "\r\n";
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0x0F];
  }
  return out;
}

std::optional<std::vector<uint8_t>> HexTextToBytes(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  // high holds the pending first digit of a pair, or -1 when none; a digit still pending at the
  // end means an odd count and fails.
  int high = -1;
  for (char c : text) {
    if (IsSkipped(c)) continue;
    const int v = DigitValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

}  // namespace vx
