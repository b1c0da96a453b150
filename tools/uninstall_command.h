// velmora uninstall /file:"LOG" | --file LOG [--yes]: the uninstaller the
// Uninstall entry names; undoes what a setup recorded in its undo log.
// velmora installed [--json]: the applications registered in the Uninstall
// key of the registry store.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddUninstallCommands(CLI::App& tool);

}  // namespace vx::tools
