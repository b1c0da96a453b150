// The plain-text source of a language: UTF-8, one "XXXXXXXX=text" line per
// word (8 hexadecimal digits, then the text as it is shown); empty lines are
// skipped. `velmora lang build` makes language files from it, and the tool
// carries the built-in languages' sources as its own texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The word table of the source, as a language file stores it: keys in upper
// case, values encoded, CR LF after each entry. Word 1 (the language's LgID)
// is added first when the source has none. Raises std::runtime_error
// "SOURCE:LINE: reason" for a malformed or repeated key, or a word 1 that is
// not `lgID`.
std::string WordTableFromSource(std::string_view source, std::string_view text, uint32_t lgID);

}  // namespace vx
