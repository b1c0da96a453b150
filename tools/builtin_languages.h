// The texts the tool shows come from the setup's own language sources
// (app/lang/*.txt), built into the tool, so that a run of `velmora install`
// asks its questions in the words the setup program uses.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx::tools {

struct TXBuiltInLanguage {
  uint32_t LgID;
  std::string_view Source;  // XXXXXXXX=text lines
};

// The built-in language with the primary language of `lgID`; English when
// there is none.
const TXBuiltInLanguage& BuiltInLanguage(uint32_t lgID);

}  // namespace vx::tools
