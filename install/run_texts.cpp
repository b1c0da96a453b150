#include "install/run_texts.h"

#include "lang/lg_language.h"

namespace vx {

std::string RunText(uint32_t word) {
  const TXLg* lg = TXLg::Current();
  return lg != nullptr ? lg->GetText(word) : std::string();
}

std::string RunText(uint32_t word, std::initializer_list<TXTextArg> args) {
  return FormatLgText(RunText(word), args);
}

}  // namespace vx
