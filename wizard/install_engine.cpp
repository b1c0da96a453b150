/*
 * Holds one setup cycle's state and the operations the pages call on it. Initialize wires the
 * install run and the download flow into replaceable function members. LoadScript and MergeScript
 * build the script from fetched streams and write the proposed folder, group and component
 * selection into the shared run context. Reset clears the cycle and tells every observer,
 * Terminate records why the application ends and posts a quit, and Finish acts on the result once
 * the wizard is finished.
 */
#include "wizard/install_engine.h"

#include "core/strings.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "host/restart.h"
#include "host/shell.h"
#include "install/install_run.h"
#include "install/run_context.h"
#include "install/script_filer.h"
#include "install/version_search.h"
#include "net/protocol.h"
#include "wizard/download_flow.h"
#include "wizard/main_window.h"
#include "wizard/view_gear.h"

namespace vx {

namespace {

// The folder a script is installed into: the installed copy's, else the
// script's default. A script without a folder proposes none, rather than
// the root.
std::string ProposedFolder(const TXInstall& script) {
  // A reinstall folder already in the run context wins over the script's default folder.
  const TXRunContext& context = RunContext();
  if (!context.ReinstallFolder.empty()) return WithScriptDelim(context.ReinstallFolder);
  return WithScriptDelim(ExpandPathMacros(script.DefaultFolderName));
}

}  // namespace

TXObject* TXInstallWizardEngine::Initialize() {
  TXEngine::Initialize();
  Script = New<TXInstall>();
  Params = std::make_unique<TNxParams>();
  // Held as a std::function member, so another runner can be assigned in place of InstallRun.
  RunInstall = [](TXInstall& script, const TXRunCallback& callback) {
    return InstallRun(script, callback);
  };
  StartDownload = RunDownloadFlow;
  return this;
}

TXInstallWizardEngine::~TXInstallWizardEngine() {
  // The gears, the page states and the pages' logic go first: they are
  // subscribed to the engine and to the main window.
  ViewGear.reset();
}

void TXInstallWizardEngine::Reset() {
  // The fresh script and cleared texts are set before the notification, so pages rebuilding on
  // TXInstallInitAspect read the new cycle's state.
  Script = New<TXInstall>();
  ChosenItems.clear();
  RunContext().Reset();
  Cancellable = true;
  ResultSubtitle.clear();
  ResultTitle.clear();
  ResultLink.clear();
  LaunchProgram = false;
  Finished = false;
  Notify(*MakeNotification<TXInstallInitAspect>());
}

bool TXInstallWizardEngine::LoadScript(TStream& stream) {
  Script = New<TXInstall>();
  if (!vx::LoadScript(*Script, stream)) return false;
  TXRunContext& context = RunContext();
  context.InstallFolder = ProposedFolder(*Script);
  // The group and the desktop-shortcut option are proposed only when the script names a default
  // group; otherwise the context keeps its values.
  if (!Script->DefaultGroupName.empty()) {
    context.GroupName = Script->DefaultGroupName;
    context.CreateDesktopShortcut = Script->optShowCreateDesktopShortcut;
  }
  SelectComponentsByLanguage();
  return true;
}

bool TXInstallWizardEngine::MergeScript(TStream& stream) {
  // Reselecting after a merge also selects components the merged script adds, but it discards any
  // selection made since.
  if (!vx::MergeScript(*Script, stream)) return false;
  SelectComponentsByLanguage();
  return true;
}

bool TXInstallWizardEngine::IsInstalledVersionCurrent(TStream* stream, std::string_view version) {
  return stream != nullptr && vx::IsInstalledVersionCurrent(*stream, std::string(version));
}

void TXInstallWizardEngine::SelectComponentsByLanguage() {
  TXRunContext& context = RunContext();
  context.SelectedComponents = TXComponentSet{0};
  for (const TXUICustomItem* item : Script->ComponentItems()) {
    const auto* component = dynamic_cast<const TXUIComponentItem*>(item);
    if (component == nullptr) continue;
    // LgID 0 means every language. With CurrentLgID -1, only components with LgID 0 are selected;
    // with 3, those with LgID 0 or 3.
    if (component->LgID == 0 || (context.CurrentLgID >= 0 &&
                                 component->LgID == static_cast<uint32_t>(context.CurrentLgID))) {
      context.SelectedComponents.Include(component->Idx);
    }
  }
}

bool TXInstallWizardEngine::HasComponentsChoice() const {
  const int apps = Script->AppItems.Count();
  // Two apps give a choice, and so does one app with components; one app without components, or no
  // app, gives none.
  return apps > 1 || (apps == 1 && !Script->ComponentItems().empty());
}

std::string TXInstallWizardEngine::PickLocalizedText(std::string_view name,
                                                     std::string_view text) const {
  return vx::PickLocalizedText(name, text, static_cast<uint32_t>(CurrentLgID()));
}

void TXInstallWizardEngine::SetCurrentLgID(int32_t id) {
  RunContext().CurrentLgID = id;
}

int32_t TXInstallWizardEngine::CurrentLgID() const {
  return RunContext().CurrentLgID;
}

void TXInstallWizardEngine::Finish() {
  // The link opens whether or not a program is launched, and only the first app item can be
  // launched.
  if (!Finished) return;
  if (!ResultLink.empty()) OpenDocument(ResultLink);
  if (!LaunchProgram || Script->AppItems.Count() == 0) return;
  const TXUIAppItem& app = Script->AppItems.Items(0);
  if (app.Launch.empty()) return;
  ShellExecuteVerb(app.LaunchOperation, ExpandPathMacros(app.Launch), {},
                   ExpandPathMacros(app.LaunchParams));
}

bool TXInstallWizardEngine::WrittenByRestart() const {
  return Params->HasParam("mode") && Params->HasParam("lg");
}

void TXInstallWizardEngine::ReadCommandLine() {
  if (!WrittenByRestart()) return;
  // Any mode other than "t" selects the advanced mode.
  Typical = Params->GetParam("mode") == "t";
  const std::optional<int64_t> lg = ParseInt64(Params->GetParam("lg"));
  // An unparsable or out-of-range value, such as "99999999999", falls back to kDefaultLgID.
  SetCurrentLgID(lg && *lg >= INT32_MIN && *lg <= INT32_MAX ? static_cast<int32_t>(*lg)
                                                            : static_cast<int32_t>(kDefaultLgID));
  if (Params->HasParam("d")) RemoveRestartBackup(Params->GetParam("d"));
}

void TXInstallWizardEngine::AttachMainWindow(IXInstallMainWindow& window) {
  MainWindow = &window;
  window.GetObservable().SetOwner(this);
}

void TXInstallWizardEngine::Terminate(TXSetupExit exit) {
  // The first reason given is kept; later calls still post a quit. The reason travels through
  // Exit, not through the quit code.
  if (!exit_) exit_ = exit;
  MessageLoop().PostQuit(0);
}

TXSetupExit TXInstallWizardEngine::Exit() const {
  if (exit_) return *exit_;
  return Finished ? TXSetupExit::Completed : TXSetupExit::Cancelled;
}

void TXInstallWizardEngine::PostToView(const XRef<IXNotification>& notification) {
  // Throws when there is no view gear, for example after the destructor has reset it.
  if (!ViewGear) throw EInvalidOperation("the wizard has no view gear");
  ViewGear->PostNotification(notification);
}

}  // namespace vx
