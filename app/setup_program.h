// The setup program: start-up in the order the product's wizard needs it
// (the language manager with the built-in languages, the wizard engine and
// its configuration, the main window bound to the engine, the view gear
// with its pages), the message loop, and the exit status of the run.
#pragma once

namespace vx {

// Runs the setup with the process's arguments; answers the exit status
// (TXSetupStatus).
int RunSetup(int argc, char** argv);

}  // namespace vx
