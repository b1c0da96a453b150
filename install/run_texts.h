// The texts the run shows, from the language in use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "lang/lg_text_format.h"

namespace vx {

// The word's text in the language in use; empty before the language is
// started or when the language lacks the word.
std::string RunText(uint32_t word);
// The word's text with its arguments filled in.
std::string RunText(uint32_t word, std::initializer_list<TXTextArg> args);

}  // namespace vx
