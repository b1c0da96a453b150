/*
 * Converts word tables between their stored and plain forms: TXW::LoadWords reads the rest of a
 * stream, TableText turns it into UTF-8 by its byte-order mark, and LoadText splits it into pairs
 * of key and still-encoded value. GetText looks up the first pair for a key and decodes it with
 * DecodeWordValue, the inverse of EncodeWordValue's two base-36 digits per byte.
 */
#include "lang/lg_words.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/stream.h"
#include "core/strings.h"

namespace vx {

namespace {

// Two base-36 digits reach 1295, enough for any byte value up to 255.
constexpr unsigned kWordBase = 36;
static_assert(kDigitAlphabet.size() == kWordBase);

// Character → digit value; characters outside the alphabet are -1.
constexpr std::array<int8_t, 256> MakeDigitValues() {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kDigitAlphabet.size(); ++i) {
    values[static_cast<uint8_t>(kDigitAlphabet[i])] = static_cast<int8_t>(i);
  }
  return values;
}
constexpr std::array<int8_t, 256> kDigitValues = MakeDigitValues();

// The text of a word table: UTF-16 with a byte-order mark is converted, a
// UTF-8 byte-order mark dropped, anything else taken as UTF-8 (this host's
// 8-bit code page).
std::string TableText(std::string bytes) {
  const auto starts = [&](std::string_view bom) { return bytes.starts_with(bom); };
  if (starts("\xEF\xBB\xBF")) return bytes.substr(3);
  const bool le = starts("\xFF\xFE");
  if (!le && !starts("\xFE\xFF")) return bytes;
  std::u16string wide;
  wide.reserve(bytes.size() / 2);
  // Bytes are read in pairs after the two-byte mark; an odd last byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<uint8_t>(bytes[i]);
    const auto b = static_cast<uint8_t>(bytes[i + 1]);
    // Little-endian puts the low byte first: FF FE 41 00 yields U+0041.
    wide.push_back(static_cast<char16_t>(le ? (b << 8 | a) : (a << 8 | b)));
  }
  return Utf16ToUtf8(wide);
}

}  // namespace

int DigitValue(char c) {
  return kDigitValues[static_cast<uint8_t>(c)];
}

std::optional<uint32_t> ParseWordKey(std::string_view key) {
  // At most eight hexadecimal digits fit in 32 bits, so the shift below never loses a digit.
  if (key.empty() || key.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : key) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

std::string EncodeWordValue(std::string_view text) {
  std::string value;
  value.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    // The high digit comes first: byte 255 is 7 × 36 + 3, stored as "73"; 'A' (65) is stored as
    // "1T".
    value.push_back(kDigitAlphabet[byte / kWordBase]);
    value.push_back(kDigitAlphabet[byte % kWordBase]);
  }
  return value;
}

std::string DecodeWordValue(std::string_view value) {
  std::string text;
  text.reserve(value.size() / 2);
  for (size_t i = 0; i + 1 < value.size(); i += 2) {
    // A character outside the alphabet counts as digit 0 here.
    const unsigned high = static_cast<unsigned>(std::max(DigitValue(value[i]), 0));
    const unsigned low = static_cast<unsigned>(std::max(DigitValue(value[i + 1]), 0));
    // Two digits reach 35 × 36 + 35 = 1295, so the mask keeps the low byte: "ZZ" decodes to byte
    // 15.
    text.push_back(static_cast<char>((high * kWordBase + low) & 0xFF));
  }
  return text;
}

bool TXW::LoadWords(TStream& stream) {
  try {
    const int64_t size = stream.Size() - stream.Position();
    // The stream is read from its current position to its end; a position past the end reads
    // nothing.
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    LoadText(TableText(std::move(bytes)));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TXW::LoadText(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF counts as one break, and a lone CR or LF as one each; empty lines then drop out
      // because they have no '='.
      const size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
      text.remove_prefix(next);
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::optional<uint32_t> key = ParseWordKey(line.substr(0, eq));
    // Key 0 is skipped; duplicate keys are all kept, and Find returns the first of them.
    if (!key || *key == 0) continue;
    entries_.emplace_back(*key, std::string(line.substr(eq + 1)));
  }
}

int TXW::Find(uint32_t key) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) return static_cast<int>(i);
  }
  return -1;
}

std::string TXW::GetText(uint32_t key) const {
  const int i = Find(key);
  if (i < 0) return {};
  std::string text = DecodeWordValue(entries_[static_cast<size_t>(i)].second);
  if ((key & 0x80000000U) != 0) return text;
  constexpr std::string_view kBreak = "#13#10";
  // The search resumes after the inserted CR LF, so "#13#10#13#10" becomes two line breaks.
  for (size_t at = text.find(kBreak); at != std::string::npos; at = text.find(kBreak, at + 2)) {
    text.replace(at, kBreak.size(), "\r\n");
  }
  return text;
}

}  // namespace vx
