/*
 * Checks a language's plain-text source line by line and rewrites it as the word table a language
 * file stores, rejecting malformed or repeated keys and a language-ID word that disagrees with
 * lgID, and putting that word first when the source has none.
 */
#include "lang/lg_source.h"

#include <map>
#include <optional>
#include <stdexcept>

#include <fmt/core.h>

#include "core/words.h"
#include "lang/lg_words.h"

namespace vx {

std::string WordTableFromSource(std::string_view source, std::string_view text, uint32_t lgID) {
  // A UTF-8 byte-order mark is dropped so that it is not read as part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string table;
  std::map<uint32_t, size_t> seen;  // key → line
  size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end in a newline; a CR before the LF is removed next.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    const std::string_view keyText = line.substr(0, eq);
    // Exactly eight digits are required, although ParseWordKey takes one to eight, so "ABC=x" is
    // refused.
    const std::optional<uint32_t> key =
        eq == std::string_view::npos || keyText.size() != 8 ? std::nullopt : ParseWordKey(keyText);
    if (!key || *key == 0) {
      throw std::runtime_error(
          fmt::format("{}:{}: malformed key '{}' (8 hexadecimal digits, not 00000000, then '=')",
                      source, lineNumber, keyText.substr(0, 40)));
    }
    const auto [at, inserted] = seen.emplace(*key, lineNumber);
    if (!inserted) {
      throw std::runtime_error(fmt::format("{}:{}: duplicate key {:08X} (first on line {})", source,
                                           lineNumber, *key, at->second));
    }
    const std::string_view value = line.substr(eq + 1);
    // The comparison is textual, so "0407" does not match lgID 407.
    if (*key == kWordLanguageID && value != std::to_string(lgID)) {
      throw std::runtime_error(fmt::format("{}:{}: word 00000001 is '{}' but --lgid is {}", source,
                                           lineNumber, value.substr(0, 40), lgID));
    }
    table += fmt::format("{:08X}={}\r\n", *key, EncodeWordValue(value));
  }
  if (!seen.contains(kWordLanguageID)) {
    table.insert(
        0, fmt::format("{:08X}={}\r\n", kWordLanguageID, EncodeWordValue(std::to_string(lgID))));
  }
  return table;
}

}  // namespace vx
