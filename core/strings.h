// Small text helpers shared by every layer. Strings hold UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// ASCII case-insensitive comparison, as used for names, keys and identifiers.
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 comparing ASCII case-insensitively, then by length.
int CompareText(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view s);  // ASCII letters only
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string_view Trim(std::string_view s);  // drops leading and trailing bytes <= ' '

// Whole-text decimal parsing; nullopt for empty, partial or out-of-range text.
std::optional<int64_t> ParseInt64(std::string_view s);
std::optional<uint64_t> ParseUInt64(std::string_view s);
// Whole-text parsing of a floating-point number with "." as decimal separator,
// independent of the process locale.
std::optional<double> ParseFloat(std::string_view s);
// Shortest text with at most 15 significant digits and "." as decimal
// separator, independent of the process locale ("0.1", "1E20", "-2.5").
std::string FormatFloat(double value);

// UTF-8 <-> UTF-16. Ill-formed input becomes U+FFFD, never an error.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace vx
