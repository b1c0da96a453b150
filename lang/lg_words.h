// The word table of a language: texts keyed by 32-bit identifiers, read from
// the "Words" resource of a language file, and the encoding of its values.
//
// A word table is text, one entry per line (lines end with CR LF): KEY "="
// VALUE. KEY is the identifier as hexadecimal digits; VALUE is the UTF-8
// bytes of the text, each written as two base-36 digits, most significant
// first. Identifier 1 holds the language's identifier as decimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/words.h"  // kWordLanguageID: the word holding the language's LgID

namespace vx {

class TStream;

// The project's one digit alphabet: a digit's value is its position, "0" to
// "9" for 0 to 9 and "A" to "Z" for 10 to 35. Word values use it with base
// 36, the setup server's digit-coded texts with smaller radices.
inline constexpr std::string_view kDigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The value of a character of that alphabet; -1 for any other character.
int DigitValue(char c);

// A word key: one to eight hexadecimal digits, either case.
std::optional<uint32_t> ParseWordKey(std::string_view key);

// A stored value for a UTF-8 text: two base-36 digits per byte.
std::string EncodeWordValue(std::string_view text);
// The text of a stored value. A character outside the digit alphabet counts
// as digit 0; a single character left over at the end is ignored.
std::string DecodeWordValue(std::string_view value);

// The word table in memory: (identifier, stored value) pairs in file order.
class TXW {
 public:
  using Entry = std::pair<uint32_t, std::string>;

  // Appends one pair per valid line of the stream's text (from its current
  // position): lines without "=", and lines whose key is not hexadecimal or
  // is 0, are skipped. The text is UTF-8 unless it starts with a UTF-16
  // byte-order mark. True unless reading the stream fails.
  bool LoadWords(TStream& stream);
  // Appends the pairs found in `text`.
  void LoadText(std::string_view text);

  // The position of the first pair with that key, or -1.
  int Find(uint32_t key) const;
  // The decoded text of the key; empty when absent. For keys whose top bit is
  // clear every "#13#10" becomes a line break (CR LF).
  std::string GetText(uint32_t key) const;

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace vx
