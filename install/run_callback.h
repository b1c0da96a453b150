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

}  // namespace vx
