/*
 * Reads and writes the setup server's text format using plain substring search and fixed-width
 * positional digit groups. The tag helpers build the exact "<key>" and "</key>" strings that both
 * extractors search for. Every digit decoder and the encoder take the group size from
 * DigitGroupWidth, so they agree for each radix.
 */
#include "net/protocol.h"

#include <algorithm>
#include <stdexcept>

#include "core/strings.h"
#include "lang/lg_words.h"

namespace vx {

namespace {

std::string OpenTag(std::string_view key) {
  std::string tag;
  tag.reserve(key.size() + 2);
  tag.append("<").append(key).append(">");
  return tag;
}

std::string CloseTag(std::string_view key) {
  std::string tag;
  tag.reserve(key.size() + 3);
  tag.append("</").append(key).append(">");
  return tag;
}

// Positional value of up to `width` characters from `at`, first character
// most significant; characters outside the alphabet count as -1.
int64_t GroupValue(std::string_view digits, size_t at, int width, int radix) {
  int64_t value = 0;
  const size_t end = std::min(digits.size(), at + static_cast<size_t>(width));
  // Horner's rule: each step shifts the value one digit left. A group cut short by the end of the
  // text uses only the characters that are there.
  for (size_t i = at; i < end; ++i) value = value * radix + DigitValue(digits[i]);
  return value;
}

bool CopiedThrough(char c) {
  return c == '\b' || c == '\n' || c == '\r' || c == ' ';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string ExtractTagValue(std::string_view key, std::string_view text, int64_t start) {
  const std::string open = OpenTag(key);
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from > text.size()) return {};
  const size_t openAt = text.find(open, from);
  if (openAt == std::string_view::npos) return {};
  const size_t contentAt = openAt + open.size();
  // The closing tag is searched for only after the opening one. For key "code" in
  // "<code>7</code>", the content runs from offset 6 to 7 and gives "7".
  const size_t closeAt = text.find(CloseTag(key), contentAt);
  if (closeAt == std::string_view::npos) return {};
  return std::string(text.substr(contentAt, closeAt - contentAt));
}

std::string ExtractTagValueToLast(std::string_view key, std::string_view text) {
  const std::string open = OpenTag(key);
  const size_t openAt = text.find(open);
  if (openAt == std::string_view::npos) return {};
  const size_t contentAt = openAt + open.size();
  // rfind finds the last closing tag of the whole text, so nested or repeated elements of the same
  // name end up inside the result.
  const size_t closeAt = text.rfind(CloseTag(key));
  if (closeAt == std::string_view::npos || closeAt < contentAt) return {};
  return std::string(text.substr(contentAt, closeAt - contentAt));
}

int DigitGroupWidth(int radix) {
  if (radix < 2 || radix > static_cast<int>(kDigitAlphabet.size())) {
    throw std::invalid_argument("digit radix out of range");
  }
  if (radix >= 16) return 2;
  // Radix 8 gives 32 / 8 = 4 exactly; radix 10 gives 3 + 1 = 4; radix 25 gives 1 + 1 = 2.
  return 32 / radix + (32 % radix != 0 ? 1 : 0);
}

std::string DecodeDigitText(std::string_view digits, int radix) {
  const int width = DigitGroupWidth(radix);
  std::u16string units;
  units.reserve(digits.size() / static_cast<size_t>(width) + 1);
  size_t at = 0;
  while (at + 1 < digits.size()) {
    // Copy-through characters are recognised only where a group would start; inside a group they
    // are read as digits.
    if (CopiedThrough(digits[at])) {
      units.push_back(static_cast<char16_t>(digits[at]));
      ++at;
      continue;
    }
    // The value is taken as one UTF-16 code unit: only its low 16 bits.
    units.push_back(static_cast<char16_t>(GroupValue(digits, at, width, radix) & 0xFFFF));
    at += static_cast<size_t>(width);
  }
  return Utf16ToUtf8(units);
}

std::string EncodeDigitText(std::string_view text, int radix) {
  const int width = DigitGroupWidth(radix);
  int64_t limit = 1;
  // limit = radix ^ width, the first value a group cannot hold; radix 25 with width 2 gives 625.
  for (int i = 0; i < width; ++i) limit *= radix;
  std::string digits;
  for (const char16_t unit : Utf8ToUtf16(text)) {
    if (unit >= limit) throw std::invalid_argument("character cannot be digit-coded");
    std::string group(static_cast<size_t>(width), '0');
    int64_t value = unit;
    // Fills the group from its last character backwards with value % radix, so the most
    // significant digit comes first, matching GroupValue. Unit 65 in radix 25 becomes digits 2 and
    // 15.
    for (int i = width - 1; i >= 0; --i, value /= radix) {
      group[static_cast<size_t>(i)] = kDigitAlphabet[static_cast<size_t>(value % radix)];
    }
    digits += group;
  }
  return digits;
}

std::string DecodeDigits(std::string_view digits, int radix) {
  const int width = DigitGroupWidth(radix);
  std::string bytes;
  bytes.reserve(digits.size() / static_cast<size_t>(width) + 1);
  for (size_t at = 0; at + 1 < digits.size(); at += static_cast<size_t>(width)) {
    // Only the low byte is kept: a group worth 300 gives 44.
    bytes.push_back(static_cast<char>(GroupValue(digits, at, width, radix) & 0xFF));
  }
  return bytes;
}

std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  if (value.empty()) return items;
  for (;;) {
    // Each pass cuts one item at the next ";". So "a;;b" gives "a", "", "b", and "a;" ends with an
    // empty item.
    const size_t sep = value.find(';');
    items.emplace_back(value.substr(0, sep));
    if (sep == std::string_view::npos) return items;
    value.remove_prefix(sep + 1);
  }
}

std::string PickLocalizedText(std::string_view key, std::string_view payload, uint32_t lgID) {
  std::string content = ExtractTagValue(key, payload);
  // This runs before a variant is picked, so every variant and the fallback get real line breaks.
  ReplaceAll(content, "#13#10", "\r\n");
  std::string result;
  // The primary language decides, so both the neutral Croatian identifier
  // (26) and Croatian (Croatia) (1050) pick the Croatian variant.
  if ((lgID & 0x3FF) == kPrimaryLangCroatian) result = ExtractTagValue(kVariantCroatian, content);
  if (result.empty()) result = ExtractTagValue(kVariantEnglish, content);
  if (result.empty()) result = std::move(content);
  return result;
}

TXPayloadFiles TXPayloadFiles::FromPayload(std::string_view payload) {
  return {ExtractTagValue(kKeyVersion, payload), ExtractTagValue(kKeyBaseSearch, payload),
          ExtractTagValue(kKeyBaseFiles, payload), ExtractTagValue(kKeyFiles, payload)};
}

bool TXPayloadFiles::HasBaseSearch() const {
  return !Version.empty() && !BaseSearch.empty() && !BaseFiles.empty();
}

std::vector<std::string> TXPayloadFiles::FileList(bool skipBase) const {
  if (!HasBaseSearch() || skipBase) return SplitList(Files);
  // With BaseFiles "a;b" and Files empty, joining would give "a;b;" and a trailing empty item.
  if (Files.empty()) return SplitList(BaseFiles);
  return SplitList(BaseFiles + ";" + Files);
}

}  // namespace vx
