// Expanding the path-like fields of script objects before a run uses them.
#pragma once

#include <initializer_list>
#include <string>

#include "host/path_macros.h"

namespace vx {

// Replaces each field by its macro-expanded form.
inline void ExpandPathFields(std::initializer_list<std::string*> fields) {
  for (std::string* field : fields) *field = ExpandPathMacros(*field);
}

}  // namespace vx
