// velmora inspect FILE [--base N] [--check] [--extract GROUP:HEADER:RESOURCE]:
// a container's structure as JSON, resource checks and extraction.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddInspectCommand(CLI::App& tool);

}  // namespace vx::tools
