// The setup program's command line: the options of a run without a window
// (--headless and the answers to the wizard), checked before anything
// starts, and the pieces a restart writes for its successor (-mode:t -lg:9
// -d:"path"), which the wizard engine reads itself.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/console/console_window.h"

namespace vx {

// How a run of the setup program ends.
enum TXSetupStatus : int {
  kSetupCompleted = 0,  // the product was installed
  kSetupFailed = 1,     // the setup did not complete
  kSetupUsage = 2,      // the command line (or an option's file) is wrong
  kSetupCancelled = 3,  // a question was answered with cancel
  kSetupRestarted = 4,  // a newer setup program was started in this one's place
};

struct TXSetupOptions {
  bool Headless = false;
  bool Yes = false;
  std::string Answers;  // an absolute path; empty: none
  std::string Server;   // the whole address of the setup script; empty: the product's
  std::string Ca;       // an absolute path; empty: the system's store only
  std::string Log;      // an absolute path; empty: no log
  TXConsoleChoices Choices;
  bool Help = false;
  bool Version = false;
  // The restart's own pieces, as given (with the program path in front,
  // they are the engine's parameters).
  std::vector<std::string> RestartPieces;

  // Whether the options answer the wizard for a user who is not there,
  // which makes the run headless.
  bool Answering() const {
    const TXConsoleChoices& c = Choices;
    return Yes || !Answers.empty() || c.Folder || c.Group || c.Components || c.DesktopShortcut ||
           c.Launch;
  }
};

// A mistake on the command line. The message names the option.
class ESetupUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program path; raises ESetupUsage. Files
// and folders are made absolute, so a restarted program, which starts in
// its own folder, finds them too.
TXSetupOptions ParseSetupOptions(std::span<const std::string> arguments);

// The options a restarted program is given behind the restart's own
// pieces, so that it runs as this one does: every option but the mode and
// the language (the restart writes those itself), each value quoted for
// the shell's open operation.
std::string SetupRestartArguments(const TXSetupOptions& options);

// "velmora-setup --help".
std::string SetupHelp();

}  // namespace vx
