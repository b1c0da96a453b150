/*
 * Gives the working pages their progress display and their background work. The base frame relays
 * its progress manager's caption, style and value to the view. It owns a guardian that the
 * destructor terminates, so queued closures and late results do nothing. The download frame hands
 * control to the engine's download flow. The installing frame runs the install script on a worker,
 * queues its percent reports to the user-interface thread, and then either posts completion to the
 * view or shows the failure and re-enables Cancel.
 */
#include "wizard/working_frames.h"

#include <algorithm>
#include <stdexcept>

#include "core/error.h"
#include "core/words.h"
#include "lang/lg_language.h"
#include "net/future.h"
#include "wizard/install_engine.h"

namespace vx {

TXInstallWorkingFrm::TXInstallWorkingFrm(TXInstallWizardEngine& engine, IXWorkingView& view)
    : TXCustomInstallFrame(engine, view), view_(view), guardian_(NewRef<TNxGuardian>()) {
  progress_.OnCaption = [this](TObject*, const std::string& caption) {
    view_.SetCaption(kWorkingTitle, caption);
  };
  progress_.OnStyle = [this](TObject*, int32_t style) { view_.SetProgressStyle(style); };
  progress_.OnProgress = [this](TObject*, uint32_t value) { view_.SetProgress(value); };
}

TXInstallWorkingFrm::~TXInstallWorkingFrm() {
  // Terminated first, while the frame's members still exist, so later callbacks see IsTerminated.
  guardian_->Terminate();
}

void TXInstallWorkingFrm::UpdateLanguage() {
  view_.SetCaption(kMainTitle, Engine->ProductName);
}

TNxProgress* TXInstallWorkingFrm::StartProgress(const std::string& caption) {
  // Resetting the style and position keeps a previous run's marquee or value from showing at the
  // start.
  progress_.Style = 0;
  view_.SetProgress(0);
  return progress_.Start(caption);
}

void TXInstallWorkingFrm::ShowResult(const std::string& text) {
  progress_.Stop();
  view_.SetCaption(kMainSubTitle, text);
}

XRef<INxFuture> TXInstallWorkingFrm::StartInstallRun() {
  // The worker captures copies of these and never captures this, so it does not touch the frame
  // directly.
  const TXInstallRunner run = Engine->RunInstall;
  TXInstall* script = Engine->Script.get();
  const XRef<INxGuardian> guardian(&Guardian());
  TNxProgressManager* progress = &ProgressManager();
  return NxFuture::Async([run, script, guardian, progress](const XRef<INxPromise>& promise) {
           if (!run) throw std::logic_error("the setup has no install run");
           run(*script, [guardian, progress](TXUISection, int32_t percent, const std::string&) {
             // Clamped before narrowing, so -5 becomes 0 and 150 becomes 100 rather than wrapping
             // in uint8_t.
             const auto value = static_cast<uint8_t>(std::clamp(percent, 0, 100));
             // The callback runs on the worker, so the update is queued. Current() is looked up
             // when the closure runs and may then be null.
             guardian->Queue([progress, value] {
               if (TNxProgress* current = progress->Current()) current->SetPercent(value);
             });
           });
           // Settles with an empty value whatever the run reported.
           promise->SetValue(TNxValue());
         })
      ->Synchronized();
}

void TXInstallDownloadFrm::ProcessInitPageDataNotification(AXNotification& n) {
  // The result text is cleared for any aspect before the aspect is checked.
  WorkingView().SetCaption(kMainSubTitle, {});
  if (!n.GetAspect().Is<TXInstallActionDownload>()) return;
  if (!Engine->StartDownload) throw EInvalidOperation("the setup has no download flow");
  Engine->StartDownload(*this);
}

void TXInstallInstallingFrm::ProcessInitPageDataNotification(AXNotification& n) {
  if (n.GetAspect().Is<TXInstallAction>()) StartInstall();
}

void TXInstallInstallingFrm::StartInstall() {
  // Cleared before the run so the installing state refuses cancel and close while it lasts.
  Engine->Cancellable = false;
  const std::string caption = LgText(WordInstallProgress) + "...";
  // The first 2 % are done when the run starts; the run fills the rest.
  TNxProgress* root = StartProgress(caption);
  root->SubProgress(caption, 2);
  root->SubProgress(caption, 98);

  const XRef<INxGuardian> guardian(&Guardian());
  StartInstallRun()
      ->OnSuccess([this, guardian](const TNxValue&) {
        // The guardian check keeps the this-capturing handlers from running after the frame is
        // destroyed.
        if (!guardian->IsTerminated()) InstallDone();
      })
      ->OnError([this, guardian](const std::string& message) {
        if (!guardian->IsTerminated()) InstallFailed(message);
      });
}

void TXInstallInstallingFrm::InstallDone() {
  // A run that completed shows a full bar, whatever its last item reported.
  if (TNxProgress* root = ProgressManager().Root()) root->Finish();
  ShowResult(LgText(WordInstallDone));
  // The view gear answers this aspect with GoNext, which leads to the finish page.
  Engine->PostToView(MakeNotification<TXInstallCompletedAspect>());
}

void TXInstallInstallingFrm::InstallFailed(const std::string& message) {
  ShowResult("FAILED " + message);
  // The run is over: the user may now leave the wizard by its Cancel button,
  // captioned as on the finish page.
  Engine->Cancellable = true;
  auto cancel = MakeNotification<TXWizardCancelButtonChangedAspect>(this);
  auto& button = cancel->GetTypedAspect();
  button.Caption = LgText(WordFinish);
  button.Visible = true;
  button.Enabled = true;
  GetObservable().Notify(*cancel);
}

}  // namespace vx
