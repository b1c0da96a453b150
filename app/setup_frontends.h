// The two front-ends of the setup program. Both run the same wizard; they
// differ in who the user is: the windowed one shows the main window and
// its dialogs to a person; the headless one prints the pages and answers
// them from the command line, an answers file or the terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/setup_options.h"
#include "host/dialogs.h"
#include "host/message_loop.h"
#include "install/run_log.h"

namespace vx {

class TXAppWizard;
class TXInstallWizardEngine;

class TXSetupFrontEnd {
 public:
  virtual ~TXSetupFrontEnd() = default;
  // The user-interface thread's loop, installed for the run.
  virtual IXMessageLoop& Loop() = 0;
  // Who answers the questions, installed for the run.
  virtual IXDialogs& Dialogs() = 0;
  // Creates the main window; after the language manager, before the engine.
  virtual void CreateWindow(TXAppWizard& languages) = 0;
  // Binds the window to the configured engine (which reads the command
  // line there).
  virtual void Bind(TXInstallWizardEngine& engine, TXAppWizard& languages) = 0;
  // The first page is shown.
  virtual void Started() {}
  // An error that reached the top of a thread; any thread.
  virtual void ApplicationError(const TXApplicationError& error, TXInstallWizardEngine& engine) = 0;
  // After the loop: what closing the main window runs.
  virtual void Finish(TXInstallWizardEngine& engine) = 0;
  // Frees the window, after the engine and before the language manager.
  virtual void DestroyWindow() = 0;
  // Why the run ended early, if the front-end ended it.
  virtual std::string Problem() const { return {}; }
  virtual bool UsageProblem() const { return false; }
  // The last problem a question told of.
  virtual std::string LastDialogProblem() const { return {}; }
};

// The console front-end; raises ESetupUsage when there is nobody to ask.
std::unique_ptr<TXSetupFrontEnd> MakeHeadlessFrontEnd(const TXSetupOptions& options, TXRunLog* log);
// The windowed front-end; creates the application object.
std::unique_ptr<TXSetupFrontEnd> MakeWindowedFrontEnd(int& argc, char** argv);

// Whether a window can be shown: a display is named, or a Qt platform.
bool HasDisplay();

}  // namespace vx
