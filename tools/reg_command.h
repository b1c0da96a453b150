// velmora reg query KEY | export [KEY] -o FILE.reg | import FILE.reg: look
// into the registry store, export it as a .reg file and import one.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddRegCommand(CLI::App& tool);

}  // namespace vx::tools
