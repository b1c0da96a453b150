// The setup server's wire format (docs/server.md): tagged elements searched
// as plain text, digit-coded text, URL lists, the localized texts of the
// payload and the list of install-data files of a run.
//
// An element named N is the text between "<N>" and "</N>": tag names are
// case-sensitive, contents are taken verbatim (no trimming, no entity
// decoding) and nesting is not tracked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The request: one form POST with these fields, in this order.
inline constexpr std::string_view kFieldApp = "app";
inline constexpr std::string_view kFieldVersion = "ver";

// The envelope's parts and the status block's elements.
inline constexpr std::string_view kTagStatus = "cgi_status";
inline constexpr std::string_view kTagData = "cgi_data";
inline constexpr std::string_view kTagCode = "code";
inline constexpr std::string_view kTagFormat = "format";

// The payload's keys.
inline constexpr std::string_view kKeySetupLink = "setup_link";
inline constexpr std::string_view kKeyMessage = "msg";
inline constexpr std::string_view kKeyTitle = "title";
inline constexpr std::string_view kKeySubtitle = "subtitle";
inline constexpr std::string_view kKeyLink = "link";
inline constexpr std::string_view kKeyVersion = "version";
inline constexpr std::string_view kKeyBaseSearch = "base_search";
inline constexpr std::string_view kKeyBaseFiles = "base_files";
inline constexpr std::string_view kKeyFiles = "files";

// The language variants a localized text may carry.
inline constexpr std::string_view kVariantEnglish = "en";
inline constexpr std::string_view kVariantCroatian = "hr";
// The primary language (low 10 bits of a language identifier) that picks
// the Croatian variant.
inline constexpr uint32_t kPrimaryLangCroatian = 26;

// The radix of payload format 1.
inline constexpr int kPayloadRadix = 25;

// The content of the first element `key` found from the 1-based position
// `start` (below 1 counts as 1); empty when the opening tag, or a closing
// tag after it, is missing.
std::string ExtractTagValue(std::string_view key, std::string_view text, int64_t start = 1);
// As ExtractTagValue, but up to the last closing tag of the whole text;
// empty when that lies before the end of the opening tag.
std::string ExtractTagValueToLast(std::string_view key, std::string_view text);

// Characters per digit group of a radix: 32 div radix, rounded up, below
// 16; 2 from 16 on. Radices outside 2 .. 36 throw std::invalid_argument.
int DigitGroupWidth(int radix);
// Digit-coded text to UTF-8. Backspace, line feed, carriage return and
// space are copied through; any other character starts a group of
// DigitGroupWidth characters whose positional value (digits of the
// project's alphabet, -1 for other characters) is one UTF-16 code unit. A
// single character left at the very end is dropped.
std::string DecodeDigitText(std::string_view digits, int radix);
// The inverse for a server: every UTF-16 code unit of `text` as one group.
// Throws std::invalid_argument for a code unit the groups cannot carry
// (above U+0270 for radix 25).
std::string EncodeDigitText(std::string_view text, int radix);
// Digit groups to bytes: each group's positional value modulo 256, groups
// taken while their start lies before the last character.
std::string DecodeDigits(std::string_view digits, int radix);

// A list value split at every ";": empty items stay, nothing is trimmed, an
// empty value gives no items.
std::vector<std::string> SplitList(std::string_view value);

// A localized payload text in the language `lgID`: the key's value with
// every "#13#10" turned into CR LF, then its "hr" variant when the primary
// language is Croatian, else (or when that is empty) its "en" variant, else
// the value as a whole.
std::string PickLocalizedText(std::string_view key, std::string_view payload, uint32_t lgID);

// The keys of a payload that decide which install-data files a run fetches.
struct TXPayloadFiles {
  std::string Version;
  std::string BaseSearch;
  std::string BaseFiles;
  std::string Files;

  static TXPayloadFiles FromPayload(std::string_view payload);
  // Whether the search data is fetched first: "version", "base_search" and
  // "base_files" all given.
  bool HasBaseSearch() const;
  // The URLs to fetch: the base package is left out only when it has a
  // search and `skipBase` (typical mode with the offered version already
  // installed). An empty "files" adds no trailing empty item to the base
  // files.
  std::vector<std::string> FileList(bool skipBase) const;
};

}  // namespace vx
