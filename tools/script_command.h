// velmora script dump FILE [--undo]: an install script or undo log as JSON.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddScriptCommand(CLI::App& tool);

}  // namespace vx::tools
