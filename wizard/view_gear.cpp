/*
 * Builds and wires the setup wizard. Bind creates the page gear and docks it when the main window
 * is a wizard dock. It routes the window's button aspects to the gear's navigation and adds the
 * eight pages, each a frame over the window's view paired with a page state. Aspects posted to
 * this gear by background work move the wizard forward or back to the welcome page. Cancel
 * requests from the engine are checked against Cancellable. The destructor removes the engine and
 * window subscriptions before freeing the page gear.
 */
#include "wizard/view_gear.h"

#include "core/error.h"
#include "wizard/install_engine.h"
#include "wizard/main_window.h"
#include "wizard/option_frames.h"
#include "wizard/working_frames.h"

namespace vx {

TXInstallViewGear::~TXInstallViewGear() {
  if (Engine != nullptr) {
    Engine->UnsubscribeObject(static_cast<const TObject*>(this));
    // The window's button subscriptions target the page gear, so they are removed before it is
    // freed.
    if (Engine->MainWindow != nullptr && PageGear) {
      Engine->MainWindow->GetObservable().UnsubscribeObject(
          static_cast<const TObject*>(PageGear.get()));
    }
  }
  // Reset here frees the page gear and its states before frames_, which is destroyed only after
  // this body.
  PageGear.reset();
}

void TXInstallViewGear::Forwarder(AXNotification& n) {
  Notify(n);
}

void TXInstallViewGear::CheckCancel(AXNotification& n) {
  // Marks the request refused instead of answering it, so the cancel does not proceed.
  if (!Engine->Cancellable) n.AspectAs<TXRequestActionAspect>().Refused = true;
}

void TXInstallViewGear::Retry(AXNotification&) {
  PageGear->ShowPage(spWelcome);
}

template <class TFrame, class TState, class TView>
void TXInstallViewGear::AddPage(TView& view, const TXClass* action) {
  // frames_ owns the frame. The raw pointer given to the subscriptions stays valid because frames_
  // outlives the page gear.
  auto created = New<TFrame>(*Engine, view);
  TXCustomInstallFrame* frame = created.get();
  frames_.push_back(std::move(created));
  TXSetupPageState& state = PageGear->AddPage(
      New<TState>(static_cast<IXEngine*>(Engine), static_cast<IXControl<TComponent>&>(*frame)));
  state.Subscribe(TXMethod(this, &TXInstallViewGear::Forwarder));
  // The page's work starts when the state announces it.
  if (action != nullptr) {
    // Only the given aspect reaches the frame; all other state notifications go just to Forwarder.
    state.Subscribe(*action,
                    TXMethod(frame, &TXCustomInstallFrame::ProcessInitPageDataNotification));
  }
}

void TXInstallViewGear::Bind(TXInstallWizardEngine& engine) {
  Engine = &engine;
  IXInstallMainWindow* window = engine.MainWindow;
  if (window == nullptr) throw EInvalidOperation("the wizard has no main window");

  PageGear = New<TXInstallWizardPageGear>(static_cast<IXEngine*>(&engine));
  PageGear->ActivateFirst = true;
  TXSetupPageGear* gear = PageGear.get();
  // Docking happens only when the window implements IXVCLWizardDock; otherwise Dock is left unset.
  if (auto* dock = dynamic_cast<IXVCLWizardDock*>(window)) {
    PageGear->Dock = dock;
    dock->Attach(*PageGear);
  }

  // The main window's buttons and requests reach the current page.
  TXObservable& buttons = window->GetObservable();
  buttons.Subscribe(TXRequestActionAspect::StaticClass(),
                    TXMethod(gear, &TXSetupPageGear::HandleRequest));
  buttons.Subscribe(TXActionAspect::StaticClass(), TXMethod(gear, &TXSetupPageGear::HandleAction));
  buttons.Subscribe(TXActionNextAspect::StaticClass(), TXMethod(gear, &TXSetupPageGear::GoNext));
  buttons.Subscribe(TXActionPreviousAspect::StaticClass(),
                    TXMethod(gear, &TXSetupPageGear::GoBack));

  engine.Subscribe(TXRequestActionCancelAspect::StaticClass(),
                   TXMethod(this, &TXInstallViewGear::CheckCancel));
  PageGear->Subscribe(TXActionCancelAspect::StaticClass(),
                      TXMethod(this, &TXInstallViewGear::Forwarder));
  // The outcomes of the background work, posted to this gear.
  Subscribe(TXDownloadCompletedAspect::StaticClass(), TXMethod(gear, &TXSetupPageGear::GoNext));
  // Both completions call GoNext. The download page's NextPage then chooses finish or an option
  // page, and the installing page leads to finish.
  Subscribe(TXInstallCompletedAspect::StaticClass(), TXMethod(gear, &TXSetupPageGear::GoNext));
  Subscribe(TXInstallRetryAspect::StaticClass(), TXMethod(this, &TXInstallViewGear::Retry));

  const TXInstallPageViews views = window->PageViews();
  AddPage<TXInstallWelcomeFrm, TXInstallWelcomeWizardPageState>(views.Welcome);
  AddPage<TXInstallDownloadFrm, TXInstallDownloadWizardPageState>(
      views.Download, &TXInstallActionDownload::StaticClass());
  AddPage<TXInstallComponentsFrm, TXInstallComponentsWizardPageState>(views.Components);
  AddPage<TXInstallFolderFrm, TXInstallFolderWizardPageState>(views.Folder);
  AddPage<TXInstallIconsFrm, TXInstallIconsWizardPageState>(views.Icons);
  AddPage<TXInstallStartFrm, TXInstallStartWizardPageState>(views.Start);
  AddPage<TXInstallInstallingFrm, TXInstallInstallingWizardPageState>(
      views.Installing, &TXInstallAction::StaticClass());
  AddPage<TXInstallFinishFrm, TXInstallFinishWizardPageState>(views.Finish);

  // Started only after every page is added, then observers are told the dialog's data may be
  // initialised.
  PageGear->Start();
  Notify(*MakeNotification<TXDialogInitDataAspect>());
}

}  // namespace vx
