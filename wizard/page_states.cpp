/*
 * Implements each setup page's behaviour as a state. Initialize binds the state to the wizard
 * engine and fixes its page id and default next id. Enter sets the header, buttons and main-window
 * boxes. AfterShow, on the download and installing pages, announces the aspect that starts the
 * page's work. NextPage picks where Next leads, and QueryCancel and CanClose decide whether a
 * cancel or close may go ahead. The option pages share one Enter and one NextPage, which skips
 * pages the engine says do not apply. The engine's Typical, Cancellable, Finished and
 * LaunchProgram flags are read or set here.
 */
#include "wizard/page_states.h"

#include "core/words.h"
#include "host/dialogs.h"
#include "host/message_loop.h"
#include "lang/lg_language.h"
#include "wizard/install_engine.h"
#include "wizard/main_window.h"

namespace vx {

namespace {

// The names of the main window's controls that the pages show and hide.
constexpr const char* kModeControl = "mode";
constexpr const char* kBackgroundControl = "background";

}  // namespace

// --- Common

TXObject* TXInstallWizardPageState::Initialize() {
  TXSetupPageState::Initialize();
  // The cast gives null when the owner is not the wizard engine. Every other method dereferences
  // Engine unchecked, so this throws rather than leaving it null.
  Engine = dynamic_cast<TXInstallWizardEngine*>(Owner());
  if (Engine == nullptr) throw EInvalidOperation("a setup page needs the wizard engine as owner");
  return this;
}

void TXInstallWizardPageState::SetPages(TSetupPageID page, TSetupPageID next) {
  PageId = page;
  NextPageId = next;
}

void TXInstallWizardPageState::ShowModeBoxes(bool visible) {
  SetControl(kModeControl, {}, visible, visible);
}

void TXInstallWizardPageState::ShowBackground(bool visible) {
  SetControl(kBackgroundControl, {}, visible, visible);
}

// Relies on the ids' order: a page only leads to option pages above it. Example from spComponents
// with no folder choice but a group choice: the first test fails because a page is not below
// itself, the second fails on HasFolderChoice, and the third returns spIcons.
TSetupPageID TXInstallWizardPageState::OptionPageAfter(TSetupPageID page) const {
  if (page < spComponents && Engine->HasComponentsChoice()) return spComponents;
  if (page < spFolder && Engine->HasFolderChoice()) return spFolder;
  if (page < spIcons && Engine->HasGroupChoice()) return spIcons;
  return spStart;
}

bool TXInstallWizardPageState::CloseWizard() {
  // Returns true even without a window, so the cancel always goes ahead.
  if (Engine->MainWindow != nullptr) Engine->MainWindow->Close();
  return true;
}

// --- Welcome

TXObject* TXInstallWelcomeWizardPageState::Initialize() {
  TXInstallWizardPageState::Initialize();
  // The welcome page always leads to the download page, whichever mode is chosen.
  SetPages(spWelcome, spDownload);
  return this;
}

void TXInstallWelcomeWizardPageState::Enter(TSetupPageID) {
  ShowModeBoxes(true);
  ShowBackground(true);
  SetHeader(ApplicationTitle(), {}, false);
  HideBack();
  SetNext(LgText(WordWelcomeNext), true);
  SetCancel(LgText(WordWelcomeCancel));
}

bool TXInstallWelcomeWizardPageState::QueryCancel(TSetupPageID&) {
  return CloseWizard();
}

// --- Download

TXObject* TXInstallDownloadWizardPageState::Initialize() {
  TXInstallWizardPageState::Initialize();
  SetPages(spDownload, spFinish);
  return this;
}

void TXInstallDownloadWizardPageState::Enter(TSetupPageID) {
  ShowModeBoxes(false);
  ShowBackground(true);
  SetHeader(ApplicationTitle(), {}, false);
  HideBack();
  HideNext();
  SetCancel(LgText(WordCancel));
}

void TXInstallDownloadWizardPageState::AfterShow() {
  // The view gear subscribed the download frame to this aspect, and the frame then starts the
  // engine's download flow.
  Notify(*MakeNotification<TXInstallActionDownload>());
}

TSetupPageID TXInstallDownloadWizardPageState::NextPage() {
  // Typical mode skips every option page and the installing page, so NextPageId is not used here.
  return Engine->Typical ? spFinish : OptionPageAfter(spDownload);
}

bool TXInstallDownloadWizardPageState::QueryCancel(TSetupPageID&) {
  // While the work cannot be cancelled, the cancel is refused without asking.
  if (!Engine->Cancellable) return false;
  const int answer = MessageDialog(LgText(WordStopQuestion), {}, kIconQuestion, TXCmdStopContinue,
                                   mrNo, WordStopQuestion);
  // The dialog defaults to mrNo, so only an explicit Yes terminates the engine and lets the cancel
  // proceed.
  if (answer != mrYes) return false;
  Engine->Terminate();
  return true;
}

// --- Option pages

void TXInstallOptionWizardPageState::Enter(TSetupPageID fromPage) {
  // Only a lower page is recorded. Example: download to components records spDownload. Going on to
  // folder and then Back passes spFolder, which is higher, so spDownload stays and Back remains
  // hidden.
  if (fromPage < PageId) PreviousPageId = fromPage;
  ShowBackground(false);
  if (PreviousPageId == spDownload) {
    HideBack();
  } else {
    ShowBack();
  }
  ShowNext();
  SetCancel(LgText(WordCancel));
}

bool TXInstallOptionWizardPageState::QueryCancel(TSetupPageID&) {
  const int answer = MessageDialog(LgText(WordExitQuestion), LgText(WordExitSetup), kIconWarning,
                                   TXCmdResumeExitSetup, mrOK, WordExitQuestion);
  // Only mrCancel ends setup; the default mrOK or any other answer keeps the page.
  if (answer != mrCancel) return false;
  Engine->Terminate();
  return true;
}

TXObject* TXInstallComponentsWizardPageState::Initialize() {
  TXInstallOptionWizardPageState::Initialize();
  SetPages(spComponents, spFolder);
  return this;
}

TXObject* TXInstallFolderWizardPageState::Initialize() {
  TXInstallOptionWizardPageState::Initialize();
  SetPages(spFolder, spIcons);
  return this;
}

TXObject* TXInstallIconsWizardPageState::Initialize() {
  TXInstallOptionWizardPageState::Initialize();
  SetPages(spIcons, spStart);
  return this;
}

TXObject* TXInstallStartWizardPageState::Initialize() {
  TXInstallOptionWizardPageState::Initialize();
  SetPages(spStart, spInstalling);
  return this;
}

void TXInstallStartWizardPageState::Enter(TSetupPageID fromPage) {
  TXInstallOptionWizardPageState::Enter(fromPage);
  // Start's NextPage returns NextPageId (spInstalling), because OptionPageAfter(spStart) would
  // return spStart itself.
  SetNext(LgText(WordInstall), true);
}

// --- Installing

TXObject* TXInstallInstallingWizardPageState::Initialize() {
  TXInstallWizardPageState::Initialize();
  SetPages(spInstalling, spFinish);
  return this;
}

void TXInstallInstallingWizardPageState::Enter(TSetupPageID) {
  ShowModeBoxes(false);
  ShowBackground(true);
  SetHeader(LgText(WordInstalling) + "...", {}, true);
  HideBack();
  HideNext();
  // All three buttons are hidden during the run; leaving is decided only by QueryCancel and
  // CanClose.
  HideCancel();
}

void TXInstallInstallingWizardPageState::AfterShow() {
  Notify(*MakeNotification<TXInstallAction>());
}

bool TXInstallInstallingWizardPageState::QueryCancel(TSetupPageID&) {
  // Short-circuits: CloseWizard runs only when Cancellable, which the installing frame clears when
  // the run starts and sets again only on failure.
  return Engine->Cancellable && CloseWizard();
}

bool TXInstallInstallingWizardPageState::CanClose() {
  return Engine->Cancellable;
}

// --- Finish

TXObject* TXInstallFinishWizardPageState::Initialize() {
  TXInstallWizardPageState::Initialize();
  SetPages(spFinish, spWelcome);
  return this;
}

void TXInstallFinishWizardPageState::Enter(TSetupPageID) {
  ShowModeBoxes(false);
  ShowBackground(true);
  HideBack();
  HideNext();
  SetCancel(LgText(WordFinish));
  // Both flags are set as soon as the finish page is entered, before any close.
  Engine->Finished = true;
  Engine->LaunchProgram = true;
}

bool TXInstallFinishWizardPageState::QueryCancel(TSetupPageID&) {
  return CloseWizard();
}

}  // namespace vx
