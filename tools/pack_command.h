// velmora pack MANIFEST -o FILE [--dir TREE [--to FOLDER]]...: install data
// from a manifest; velmora pack --check FILE [--folder DIR] [--group NAME]:
// what install data would do on this host.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddPackCommand(CLI::App& tool);

}  // namespace vx::tools
