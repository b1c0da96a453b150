// velmora reg: look into the registry store, export it as a .reg file and
// import one.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora reg query KEY | export [KEY] -o FILE.reg | import FILE.reg
int RegCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
