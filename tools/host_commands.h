// Sub-commands that show what the host layer makes of a script's paths:
// velmora expand TEXT... (each text's path-macro expansion on its own line;
// --install, --group, --old and --ui set the install engine's macros) and
// velmora folders (the host's folder values and special folders as
// JSON). Neither creates a folder.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddHostCommands(CLI::App& tool);

}  // namespace vx::tools
