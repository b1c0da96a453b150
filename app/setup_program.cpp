#include "app/setup_program.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/setup_config.h"
#include "app/setup_frontends.h"
#include "app/setup_languages.h"
#include "app/setup_options.h"
#include "core/error.h"
#include "core/strings.h"
#include "core/version.h"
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

// The exit status, and the line that tells why the run did not complete.
int ReportEnd(const TXInstallWizardEngine& engine, const TXSetupFrontEnd& frontEnd,
              TXRunOutcome& run) {
  if (frontEnd.UsageProblem()) {
    fmt::print(stderr, "{}: {}\n", kProgram, frontEnd.Problem());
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
  std::string reason = frontEnd.Problem();
  if (reason.empty() && run.Ran && !run.Completed) reason = run.Failure.Text;
  if (reason.empty()) reason = frontEnd.LastDialogProblem();
  const std::string what =
      status == kSetupCancelled ? "the setup was cancelled" : "the setup did not complete";
  fmt::print(stderr, "{}: {}{}\n", kProgram, what, reason.empty() ? "" : ": " + OneLine(reason));
  return status;
}

// Runs the wizard in the start-up order the product's wizard needs: the
// language manager with the built-in languages, the main window, the wizard
// engine and its configuration, the window bound to the engine, the view
// gear with its pages; then the message loop.
int RunWizard(const TXSetupOptions& options, const std::string& programPath,
              std::string_view setupVersion, TXSetupFrontEnd& frontEnd, TXRunLog* log) {
  IXMessageLoop& loop = frontEnd.Loop();
  TXMessageLoopScope loopInstalled(loop);
  SetApplicationTitle(std::string(kSetupApplicationTitle));

  InstallDialogs(&frontEnd.Dialogs());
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
  frontEnd.CreateWindow(module.Languages);
  struct WindowEnds {
    TXSetupFrontEnd& frontEnd;
    ~WindowEnds() { frontEnd.DestroyWindow(); }
  } windowEnds{frontEnd};
  auto engine = New<TXInstallWizardEngine>();
  TXSetupData data(*engine, setupVersion);
  if (!options.Server.empty()) engine->ServerUrl = options.Server;
  std::vector<std::string> parameters{programPath};
  parameters.insert(parameters.end(), options.RestartPieces.begin(), options.RestartPieces.end());
  engine->Params = std::make_unique<TNxParams>(parameters);
  engine->RestartArguments = SetupRestartArguments(options);
  if (log != nullptr) log->Write("setup server: " + engine->ServerUrl);

  TXRunOutcome run;
  engine->RunInstall = [&run, log](TXInstall& script, const TXRunCallback& callback) {
    TXRunOptions runOptions;
    runOptions.Log = log;
    const TXThreadErrorRecord own;
    const bool completed = InstallRun(script, callback, runOptions);
    std::lock_guard guard(run.Lock);
    run.Ran = true;
    run.Completed = completed;
    run.Failure = LastErrorData();
    return completed;
  };

  TXInstallWizardEngine* const wizard = engine.get();
  SetApplicationErrorHandler([&frontEnd, wizard](const TXApplicationError& error) {
    frontEnd.ApplicationError(error, *wizard);
  });
  struct HandlerRemoved {
    ~HandlerRemoved() { SetApplicationErrorHandler({}); }
  } handlerRemoved;

  frontEnd.Bind(*engine, module.Languages);
  engine->ViewGear = New<TXInstallViewGear>(static_cast<IXEngine*>(engine.get()));
  engine->ViewGear->Bind(*engine);
  frontEnd.Started();
  loop.Run();
  NxJoinWorkers();
  frontEnd.Finish(*engine);
  const int status = ReportEnd(*engine, frontEnd, run);
  if (log != nullptr) log->Write(fmt::format("exit status {}", status));
  engine.reset();
  return status;
}

// Opens the run's log into `log` when --log names one.
void OpenLog(const TXSetupOptions& options, std::optional<TXRunLog>& log) {
  if (options.Log.empty()) return;
  try {
    // A program started by a restart goes on with its predecessor's log.
    log.emplace(options.Log, false, !options.RestartPieces.empty());
  } catch (const std::runtime_error& e) {
    throw ESetupUsage(fmt::format("--log: {}", e.what()));
  }
  log->Write(fmt::format("{} {}", kProgram, VelmoraVersion()));
}

int RunProgram(int argc, char** argv, const TXSetupOptions& options,
               std::string_view setupVersion) {
  const TXInstallProcess process;
  std::optional<TXRunLog> log;
  OpenLog(options, log);
  // The host's notes (calls without effect on this host) are for the log:
  // standard error is kept for the line that says why a run failed.
  struct SinkRestored {
    TXHostLogSink previous;
    ~SinkRestored() { SetHostLogSink(std::move(previous)); }
  } sinkRestored{SetHostLogSink([&log](std::string_view line) {
    if (log) log->Write(line);
  })};
  const std::string programPath = argc > 0 ? argv[0] : std::string(kProgram);
  TXRunLog* const runLog = log ? &*log : nullptr;
  bool headless = options.Headless || options.Answering();
  if (!headless && !HasDisplay()) {
    fmt::print(stderr, "{}: no display to show the window on; running headless (--headless)\n",
               kProgram);
    headless = true;
  }
  const std::unique_ptr<TXSetupFrontEnd> frontEnd =
      headless ? MakeHeadlessFrontEnd(options, runLog) : MakeWindowedFrontEnd(argc, argv);
  return RunWizard(options, programPath, setupVersion, *frontEnd, runLog);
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
    return RunProgram(argc, argv, options, setupVersion);
  } catch (const ESetupUsage& e) {
    fmt::print(stderr, "{}: {} (see {} --help)\n", kProgram, e.what(), kProgram);
    return kSetupUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}: {}\n", kProgram, OneLine(e.what()));
    return kSetupFailed;
  }
}

}  // namespace vx
