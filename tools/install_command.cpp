/*
 * Implements the install sub-command. It loads install-data files into one script, sets the run
 * context as the wizard would, and runs the installation on a worker thread while this thread runs
 * a message loop that shows the run's questions. LoadScripts loads the first file and merges each
 * later one, wrapping every failure in a runtime_error that names the file. SetRunContext resets
 * the context and then sets the language, runs the version search, and chooses the folder, group,
 * shortcut and components. Install sets up the dialogs, the dialog-thread runner and an optional
 * log before it starts the worker, and removes the runner and dialogs again after the join.
 */
#include "tools/install_command.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "core/error.h"
#include "core/localized.h"
#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "host/message_loop.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "install/install_process.h"
#include "install/install_run.h"
#include "install/run_context.h"
#include "install/run_log.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "install/version_search.h"
#include "lang/lg_language.h"
#include "lang/lg_source.h"
#include "persist/file_stream.h"
#include "tools/builtin_languages.h"

namespace vx::tools {

namespace {

namespace fs = std::filesystem;

struct InstallArguments {
  std::vector<std::string> files;
  std::optional<std::string> folder;
  std::optional<std::string> group;
  std::vector<int> components;
  // Set by the --components each() callback. It tells an explicit list apart from the default
  // selection by language.
  bool componentsGiven = false;
  int32_t lgID = kDefaultLgID;
  bool desktopShortcut = false;
  bool yes = false;
  std::string answers;
  std::string log;
  bool verbose = false;
};

// The first file's script, with every further file's items merged behind.
void LoadScripts(TXInstall& script, const std::vector<std::string>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::error_code ec;
    // Checking the path first gives a plain "no such file" or "not a file" message instead of a
    // stream-open exception.
    if (!fs::is_regular_file(file, ec))
      throw std::runtime_error(
          fmt::format("{}: {}", file, fs::exists(file, ec) ? "not a file" : "no such file"));
    bool loaded = false;
    try {
      TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
      // Only the first file replaces the script. Each later file is merged into what is already
      // loaded, so the order of the files matters.
      loaded = i == 0 ? LoadScript(script, stream) : MergeScript(script, stream);
    } catch (const std::exception& e) {
      throw std::runtime_error(fmt::format("{}: {}", file, e.what()));
    }
    // A false return with no exception still fails, and the message carries the last recorded
    // error code.
    if (!loaded) {
      throw std::runtime_error(
          fmt::format("{}: not readable install data (error {})", file, LastErrorCode()));
    }
  }
}

// The run context as the wizard leaves it before the install run: the
// language; the version search's findings; the folder (the one given, the
// installation found, or the script's default); the group and the desktop
// shortcut; the components of the language, or those given.
void SetRunContext(TXInstall& script, const InstallArguments& a) {
  TXRunContext& run = RunContext();
  run.Reset();
  run.CurrentLgID = a.lgID;
  // The version search runs before the folder is chosen, because the choice falls back to the
  // ReinstallFolder it may set.
  FindInstalledVersions(script);
  // The folder's precedence is --folder first, then an installed copy's folder, then the script's
  // default, each expanded from its macros except the reinstall folder.
  std::string folder = a.folder                       ? ExpandPathMacros(*a.folder)
                       : !run.ReinstallFolder.empty() ? run.ReinstallFolder
                                                      : ExpandPathMacros(script.DefaultFolderName);
  if (folder.empty())
    throw CLI::ValidationError("--folder", "the script names no folder: give one");
  // A relative folder is made absolute against the current directory, and its "." and ".."
  // segments are removed.
  run.InstallFolder = WithTrailingDelim(fs::absolute(ToHostPath(folder)).lexically_normal());
  if (a.group) {
    run.GroupName = ExpandPathMacros(*a.group);
  } else if (!script.DefaultGroupName.empty()) {
    run.GroupName = ExpandPathMacros(script.DefaultGroupName);
  }
  run.CreateDesktopShortcut = a.desktopShortcut;
  script.DistributeItems();
  run.SelectedComponents = TXComponentSet{0};
  if (a.componentsGiven) {
    for (int c : a.components) run.SelectedComponents.Include(static_cast<uint8_t>(c));
    // Explicit components replace the language-based selection entirely.
    return;
  }
  for (const TXUICustomItem* item : script.ComponentItems()) {
    const auto* component = dynamic_cast<const TXUIComponentItem*>(item);
    if (component == nullptr) continue;
    // A component is taken when it is tied to no language (LgID 0) or to the run's language.
    if (component->LgID == 0 || (a.lgID >= 0 && component->LgID == static_cast<uint32_t>(a.lgID)))
      run.SelectedComponents.Include(component->Idx);
  }
}

// The texts of the questions, in the language of the run when the tool
// carries it, else in English.
void LoadBuiltInLanguage(int32_t lgID) {
  StartLanguage();
  const TXBuiltInLanguage& language =
      BuiltInLanguage(lgID < 0 ? kDefaultLgID : static_cast<uint32_t>(lgID));
  TXLg::Current()->Words.LoadText(
      WordTableFromSource("built-in language", language.Source, language.LgID));
}

int Install(const InstallArguments& a) {
  const TXInstallProcess process;
  LoadBuiltInLanguage(a.lgID);
  // The destructor calls ShutdownLanguage on every exit from Install, including exceptions thrown
  // by LoadScripts or SetRunContext.
  struct LanguageEnds {
    ~LanguageEnds() { ShutdownLanguage(); }
  } languageEnds;
  auto script = New<TXInstall>();
  LoadScripts(*script, a.files);
  SetRunContext(*script, a);
  // The lambda looks up the current language on each call and returns an empty text when there is
  // none.
  std::unique_ptr<IXDialogs> dialogs = MakeRunDialogs(a.answers, a.yes, [](uint32_t word) {
    return TXLg::Current() != nullptr ? TXLg::Current()->GetText(word) : std::string();
  });
  std::optional<TXRunLog> log;
  // A log is made only when a file or --verbose is given; otherwise options.Log stays null.
  if (!a.log.empty() || a.verbose) log.emplace(a.log, a.verbose);
  TXRunOptions options;
  options.Log = log ? &*log : nullptr;

  // The run goes on a worker; this thread is the user-interface thread that
  // shows its questions.
  TXMessageLoop loop;
  TXMessageLoopScope loopInstalled(loop);
  InstallDialogs(dialogs.get());
  // Dialog calls made from the worker are handed to this thread's loop through Synchronize.
  SetDialogThreadRunner([&loop](const std::function<void()>& call) { loop.Synchronize(call); });
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  bool completed = false;
  TXErrorData failure;
  // The worker captures by reference. completed and failure are read only after the join, and
  // PostQuit runs on both the success and the exception path, so loop.Run always returns.
  std::thread worker([&] {
    try {
      completed = InstallRun(*script, ProgressLine(terminal), options);
      failure = LastErrorData();
    } catch (const std::exception& e) {
      failure = TXErrorData{kErrInstallItem, 0, e.what(), {}};
    }
    loop.PostQuit(0);
  });
  loop.Run();
  worker.join();
  // The runner and dialogs point at loop and dialogs, which end with this function, so they are
  // cleared once the worker has finished.
  SetDialogThreadRunner({});
  InstallDialogs(nullptr);
  // Ends the progress line that was drawn on the terminal.
  if (terminal) fmt::print("\n");
  if (completed) {
    fmt::print("{} was installed in {}\n", script->Title, RunContext().InstallFolder);
    return 0;
  }
  fmt::print(stderr, "velmora install: {}: the installation did not complete{}\n", a.files.front(),
             failure.Code != 0 ? fmt::format(" (error {}: {})", failure.Code, failure.Text) : "");
  return 1;
}

}  // namespace

void AddInstallCommand(CLI::App& tool) {
  auto a = std::make_shared<InstallArguments>();
  CLI::App* install =
      AddCommand(tool, "install", "install from install-data files, as the setup would",
                 [a] { return Install(*a); });
  install->add_option("FILE", a->files, "install-data files: the script, then those merged into it")
      ->required()
      ->check(CLI::ExistingFile);
  install->add_option("--folder", a->folder,
                      "the installation folder (default: the installed copy's, else the script's)");
  install->add_option("--group", a->group, "the program group (default: the script's)");
  install
      ->add_option("--components", a->components,
                   "the components to install besides 0 (default: those of the language)")
      ->delimiter(',')
      ->check(CLI::Range(0, 255))
      ->each([a](const std::string&) { a->componentsGiven = true; });
  install->add_option("--lang", a->lgID, "the language identifier (9 English, 26 Croatian)")
      ->check(CLI::Range(0, 65535));
  install->add_flag("--desktop-shortcut", a->desktopShortcut, "create desktop shortcuts");
  install->add_flag("--yes", a->yes, "answer every question with its default");
  install->add_option("--answers", a->answers, "answers to questions, WORD=ANSWER lines")
      ->check(CLI::ExistingFile);
  install->add_option("--log", a->log, "write the run's log to this file");
  install->add_flag("--verbose", a->verbose, "write the run's log to standard error");
}

}  // namespace vx::tools
