/*
 * Both overloads fetch the word's text from the language layer; the second then fills in its
 * arguments.
 */
#include "install/run_texts.h"

#include "lang/lg_language.h"

namespace vx {

std::string RunText(uint32_t word) {
  return LgText(word);
}

std::string RunText(uint32_t word, std::initializer_list<TXTextArg> args) {
  return FormatLgText(RunText(word), args);
}

}  // namespace vx
