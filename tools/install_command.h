// velmora install FILE... [--folder DIR] [--group NAME] [--components 0,3,...]
//   [--lang N] [--desktop-shortcut] [--yes] [--answers FILE] [--log FILE]
//   [--verbose]
//
// Installs from install-data files without a server, as the setup program
// would after downloading them: the first file's script, the others merged
// behind it; the run context set as the wizard sets it; the install run on a
// worker thread while this thread answers its questions (on the terminal,
// from an answers file, or with their defaults). Exit status 0 only when the
// run completed.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddInstallCommand(CLI::App& tool);

}  // namespace vx::tools
