// The setup program: start-up in the order the product's wizard needs it
// (the language manager with the built-in languages, the wizard engine and
// its configuration, the main window bound to the engine, the view gear
// with its pages), the message loop, and the exit status of the run.
#pragma once

#include <string_view>

#include "app/setup_config.h"

namespace vx {

// Runs the setup with the process's arguments; answers the exit status
// (TXSetupStatus). `setupVersion` is the version the program tells the
// setup server (a test build of a newer program names another).
int RunSetup(int argc, char** argv, std::string_view setupVersion = kSetupVersion);

}  // namespace vx
