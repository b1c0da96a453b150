// The console front-end of the setup program.
#include <unistd.h>

#include <iostream>
#include <mutex>
#include <stdexcept>

#include <fmt/core.h>

#include "app/setup_frontends.h"
#include "host/console_dialogs.h"
#include "lang/lg_language.h"
#include "ui/console/console_output.h"
#include "ui/console/console_window.h"
#include "ui/console/echo_dialogs.h"
#include "wizard/install_engine.h"

namespace vx {

namespace {

// Who answers the questions: an answers file or the defaults, else the
// user on the terminal. Raises ESetupUsage when there is nobody to ask.
std::unique_ptr<IXDialogs> MakeAsker(const TXSetupOptions& options) {
  // Only a run with no answers file, no --yes and no terminal on standard input is refused, before
  // any dialogs are built.
  if (options.Answers.empty() && !options.Yes && ::isatty(STDIN_FILENO) == 0) {
    throw ESetupUsage(
        "no terminal to ask questions on: give --yes to take the defaults, or --answers FILE");
  }
  try {
    return MakeRunDialogs(options.Answers, options.Yes, &LgText);
  } catch (const std::runtime_error& e) {
    // A runtime_error from building the asker becomes a usage error prefixed with the option, so
    // RunSetup exits with the usage status.
    throw ESetupUsage(fmt::format("--answers: {}", e.what()));
  }
}

class TXHeadlessFrontEnd final : public TXSetupFrontEnd {
 public:
  // Members are built in declaration order: out_ and asker_ before dialogs_, which holds both, so
  // reordering the fields would hand dialogs_ unbuilt objects.
  TXHeadlessFrontEnd(const TXSetupOptions& options, TXRunLog* log)
      : choices_(options.Choices),
        out_(std::cout, ::isatty(STDOUT_FILENO) != 0),
        asker_(MakeAsker(options)),
        dialogs_(*asker_, out_, !options.Answers.empty() || options.Yes, &LgText) {
    // When a log is given, each line printed is also written to it.
    if (log != nullptr) out_.Echo = [log](std::string_view line) { log->Write(line); };
  }

  IXMessageLoop& Loop() override { return loop_; }
  IXDialogs& Dialogs() override { return dialogs_; }
  void CreateWindow(TXAppWizard&) override {
    window_ = std::make_unique<TXConsoleMainWindow>(out_, choices_);
  }
  void Bind(TXInstallWizardEngine& engine, TXAppWizard& languages) override {
    // window_ exists only between CreateWindow and DestroyWindow, so Bind and Finish must come in
    // that span.
    window_->Bind(engine, languages);
  }
  // Nobody is there to see it: the first error ends the run.
  void ApplicationError(const TXApplicationError& error, TXInstallWizardEngine& engine) override {
    {
      std::lock_guard guard(lock_);
      // The lock is needed because errors may arrive on any thread; only the first message is
      // kept, but each error still queues a termination.
      if (error_.empty()) error_ = error.Message;
    }
    // Termination runs on the loop's thread, not the caller's; engine is captured by reference and
    // must outlive the queued call.
    loop_.Queue([&engine] { engine.Terminate(TXSetupExit::Failed); });
  }
  void Finish(TXInstallWizardEngine&) override { window_->FinishWizard(); }
  void DestroyWindow() override {
    // The window's answers are copied before it is freed, so Problem and UsageProblem still answer
    // afterwards.
    problem_ = window_->Problem();
    usage_ = window_->UsageProblem();
    window_.reset();
  }
  std::string Problem() const override {
    // The window's own problem wins; when it has none, the first application error is returned.
    const std::string& problem = window_ ? window_->Problem() : problem_;
    if (!problem.empty()) return problem;
    std::lock_guard guard(lock_);
    return error_;
  }
  bool UsageProblem() const override { return window_ ? window_->UsageProblem() : usage_; }
  std::string LastDialogProblem() const override { return dialogs_.LastProblem(); }

 private:
  TXMessageLoop loop_;
  TXConsoleChoices choices_;
  TXConsoleOutput out_;
  std::unique_ptr<IXDialogs> asker_;
  TXEchoDialogs dialogs_;
  std::unique_ptr<TXConsoleMainWindow> window_;
  std::string problem_;  // the window's, once it is gone
  bool usage_ = false;
  mutable std::mutex lock_;
  std::string error_;
};

}  // namespace

std::unique_ptr<TXSetupFrontEnd> MakeHeadlessFrontEnd(const TXSetupOptions& options,
                                                      TXRunLog* log) {
  return std::make_unique<TXHeadlessFrontEnd>(options, log);
}

}  // namespace vx
