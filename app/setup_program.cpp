#include "app/setup_program.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/setup_config.h"
#include "app/setup_languages.h"
#include "app/setup_options.h"
#include "core/error.h"
#include "core/strings.h"
#include "core/version.h"
#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "host/host_log.h"
#include "host/message_loop.h"
#include "install/install_process.h"
#include "install/install_run.h"
#include "install/run_log.h"
#include "install/script.h"
#include "lang/lg_language.h"
#include "net/http.h"
#include "net/services.h"
#include "net/worker_threads.h"
#include "ui/console/console_output.h"
#include "ui/console/console_window.h"
#include "ui/console/echo_dialogs.h"
#include "wizard/install_engine.h"

namespace vx {

namespace {

constexpr std::string_view kProgram = "velmora-setup";

// One line of text for standard error: the line breaks of a message become
// blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string line;
  for (const char c : text) {
    if (c == ' ' && !line.empty() && line.back() == ' ') continue;
    line += c;
  }
  return std::string(Trim(line));
}

// How the install run ended; written on the run's worker.
struct TXRunOutcome {
  std::mutex Lock;
  bool Ran = false;
  bool Completed = false;
  TXErrorData Failure;
};

// The first error that reached the top of a thread; the run then ends.
struct TXRunError {
  std::mutex Lock;
  std::string Message;
};

// Who answers the questions: an answers file or the defaults, else the
// user on the terminal. Raises ESetupUsage when there is nobody to ask.
std::unique_ptr<IXDialogs> MakeDialogs(const TXSetupOptions& options) {
  if (options.Answers.empty() && !options.Yes && ::isatty(STDIN_FILENO) == 0) {
    throw ESetupUsage(
        "no terminal to ask questions on: give --yes to take the defaults, or --answers FILE");
  }
  try {
    return MakeRunDialogs(options.Answers, options.Yes, &LgText);
  } catch (const std::runtime_error& e) {
    throw ESetupUsage(fmt::format("--answers: {}", e.what()));
  }
}

// The exit status, and the line that tells why the run did not complete.
int ReportEnd(const TXInstallWizardEngine& engine, const TXConsoleMainWindow& window,
              TXRunOutcome& run, const std::string& runError, const TXEchoDialogs& dialogs) {
  if (window.UsageProblem()) {
    fmt::print(stderr, "{}: {}\n", kProgram, window.Problem());
    return kSetupUsage;
  }
  std::lock_guard guard(run.Lock);
  int status = kSetupCompleted;
  switch (engine.Exit()) {
    case TXSetupExit::Restarted:
      fmt::print("{}: a newer setup program goes on in this one's place\n", kProgram);
      return kSetupRestarted;
    case TXSetupExit::Failed:
      status = kSetupFailed;
      break;
    case TXSetupExit::Cancelled:
      status = kSetupCancelled;
      break;
    case TXSetupExit::Completed:
      // The wizard goes on to its last page whatever the run answered.
      if (run.Ran && !run.Completed) {
        status = run.Failure.Code == 0 ? kSetupCancelled : kSetupFailed;
      }
      break;
  }
  if (status == kSetupCompleted) return status;
  std::string reason = window.Problem();
  if (reason.empty()) reason = runError;
  if (reason.empty() && run.Ran && !run.Completed) reason = run.Failure.Text;
  if (reason.empty()) reason = dialogs.LastProblem();
  const std::string what =
      status == kSetupCancelled ? "the setup was cancelled" : "the setup did not complete";
  fmt::print(stderr, "{}: {}{}\n", kProgram, what, reason.empty() ? "" : ": " + OneLine(reason));
  return status;
}

int RunHeadless(const TXSetupOptions& options, const std::string& programPath,
                std::string_view setupVersion) {
  const TXInstallProcess process;
  TXMessageLoop loop;
  TXMessageLoopScope loopInstalled(loop);
  SetApplicationTitle(std::string(kSetupApplicationTitle));

  std::optional<TXRunLog> log;
  if (!options.Log.empty()) {
    try {
      // A program started by a restart goes on with its predecessor's log.
      log.emplace(options.Log, false, !options.RestartPieces.empty());
    } catch (const std::runtime_error& e) {
      throw ESetupUsage(fmt::format("--log: {}", e.what()));
    }
    log->Write(fmt::format("{} {}", kProgram, VelmoraVersion()));
  }
  TXConsoleOutput out(std::cout, ::isatty(STDOUT_FILENO) != 0);
  if (log) out.Echo = [&log](std::string_view line) { log->Write(line); };
  // The host's notes (calls without effect on this host) are for the log:
  // standard error is kept for the line that says why a run failed.
  struct SinkRestored {
    TXHostLogSink previous;
    ~SinkRestored() { SetHostLogSink(std::move(previous)); }
  } sinkRestored{SetHostLogSink([&log](std::string_view line) {
    if (log) log->Write(line);
  })};

  const std::unique_ptr<IXDialogs> asker = MakeDialogs(options);
  const bool answered = !options.Answers.empty() || options.Yes;
  TXEchoDialogs dialogs(*asker, out, answered, &LgText);
  InstallDialogs(&dialogs);
  // A question of a worker waits for the user-interface thread; when the
  // program is ending there is nobody left to answer it.
  SetDialogThreadRunner([](const std::function<void()>& call) {
    if (!NxSynchronize(call)) throw std::runtime_error("the setup ended while a question was open");
  });
  struct DialogsRemoved {
    ~DialogsRemoved() {
      SetDialogThreadRunner({});
      InstallDialogs(nullptr);
    }
  } dialogsRemoved;

  StartNetLibrary();
  struct NetEnds {
    ~NetEnds() { ShutdownNetLibrary(); }
  } netEnds;
  if (!options.Ca.empty()) {
    TNxHTTPSettings settings = HTTPSettings();
    settings.CaBundle = options.Ca;
    SetHTTPSettings(settings);
  }

  StartLanguage();
  struct LanguageEnds {
    ~LanguageEnds() { ShutdownLanguage(); }
  } languageEnds;
  TXSetupModule module;
  // The window outlives the engine.
  TXConsoleMainWindow window(out, options.Choices);
  auto engine = New<TXInstallWizardEngine>();
  TXSetupData data(*engine, setupVersion);
  if (!options.Server.empty()) engine->ServerUrl = options.Server;
  std::vector<std::string> parameters{programPath};
  parameters.insert(parameters.end(), options.RestartPieces.begin(), options.RestartPieces.end());
  engine->Params = std::make_unique<TNxParams>(parameters);
  engine->RestartArguments = SetupRestartArguments(options);
  if (log) log->Write("setup server: " + engine->ServerUrl);

  TXRunOutcome run;
  TXRunLog* runLog = log ? &*log : nullptr;
  engine->RunInstall = [&run, runLog](TXInstall& script, const TXRunCallback& callback) {
    TXRunOptions runOptions;
    runOptions.Log = runLog;
    const TXThreadErrorRecord own;
    const bool completed = InstallRun(script, callback, runOptions);
    std::lock_guard guard(run.Lock);
    run.Ran = true;
    run.Completed = completed;
    run.Failure = LastErrorData();
    return completed;
  };

  // An error nobody handled ends a run that has nobody to show it to.
  TXRunError runError;
  TXInstallWizardEngine* const wizard = engine.get();
  SetApplicationErrorHandler([&runError, &loop, wizard](const TXApplicationError& error) {
    {
      std::lock_guard guard(runError.Lock);
      if (runError.Message.empty()) runError.Message = error.Message;
    }
    loop.Queue([wizard] { wizard->Terminate(TXSetupExit::Failed); });
  });
  struct HandlerRemoved {
    ~HandlerRemoved() { SetApplicationErrorHandler({}); }
  } handlerRemoved;

  window.Bind(*engine, module.Languages);
  engine->ViewGear = New<TXInstallViewGear>(static_cast<IXEngine*>(engine.get()));
  engine->ViewGear->Bind(*engine);
  loop.Run();
  NxJoinWorkers();
  window.FinishWizard();
  const int status = ReportEnd(*engine, window, run, runError.Message, dialogs);
  if (log) log->Write(fmt::format("exit status {}", status));
  engine.reset();
  return status;
}

}  // namespace

int RunSetup(int argc, char** argv, std::string_view setupVersion) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    const TXSetupOptions options = ParseSetupOptions(arguments);
    if (options.Help) {
      fmt::print("{}", SetupHelp());
      return kSetupCompleted;
    }
    if (options.Version) {
      fmt::print("{} {}\n", kProgram, VelmoraVersion());
      return kSetupCompleted;
    }
    // Only the console front-end exists so far: every run is headless.
    if (!options.Headless) {
      fmt::print(stderr, "{}: no window front-end is available; running headless (--headless)\n",
                 kProgram);
    }
    return RunHeadless(options, argc > 0 ? argv[0] : std::string(kProgram), setupVersion);
  } catch (const ESetupUsage& e) {
    fmt::print(stderr, "{}: {} (see {} --help)\n", kProgram, e.what(), kProgram);
    return kSetupUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}: {}\n", kProgram, OneLine(e.what()));
    return kSetupFailed;
  }
}

}  // namespace vx
