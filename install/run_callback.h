// How the install run and the undo executor report progress: the Section of
// the item being processed, a percentage of the run and the item's target
// text. The caller's own object travels inside the callable; the callback
// runs on the thread that runs the items and may be empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "install/enums.h"

namespace vx {

using TXRunCallback =
    std::function<void(TXUISection section, int32_t percent, const std::string& target)>;

// `part` of `whole` (above 0) as a percentage, rounded half to even, as the
// progress reports give it.
inline int32_t PercentHalfEven(int64_t part, int64_t whole) {
  const int64_t scaled = part * 100;
  int64_t percent = scaled / whole;
  const int64_t twiceRest = 2 * (scaled % whole);
  if (twiceRest > whole || (twiceRest == whole && percent % 2 != 0)) ++percent;
  return static_cast<int32_t>(percent);
}

}  // namespace vx
