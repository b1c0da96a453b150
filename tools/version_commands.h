// Sub-commands for the version a file carries: velmora stamp-version FILE
// 1.2.3.4 writes the ELF version note; velmora file-version FILE prints the
// version the reader finds.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddVersionCommands(CLI::App& tool);

}  // namespace vx::tools
