/*
 * Common base of the setup pages and the welcome and finish pages. Each frame forwards showing and
 * docking to its view, announces shown or hidden on its own observable and then runs its Shown
 * hook. The frame registers with the engine and the language in stages and drops both hooks in its
 * destructor. LoadOnce with TakeFirstLoad keeps a page's lists filled once per setup cycle, and
 * EngineReset reopens that fill when the engine starts a new cycle.
 */
#include "wizard/install_frame.h"

#include "core/words.h"
#include "lang/lg_language.h"
#include "wizard/install_engine.h"
#include "wizard/main_window.h"

namespace vx {

// The observable is contained by this frame, so a page state reaching it through GetContainer
// finds the frame's published methods.
TXCustomInstallFrame::TXCustomInstallFrame(TXInstallWizardEngine& engine, IXPageView& view)
    : Engine(&engine), view_(view), observable_(New<TXContainedObservable>(this)) {
  // Every init notification of the engine clears Loaded, so each page refills its lists in the new
  // setup cycle.
  engine.Subscribe(TXInstallInitAspect::StaticClass(),
                   TXMethod(this, &TXCustomInstallFrame::EngineReset));
}

TXCustomInstallFrame::~TXCustomInstallFrame() {
  // Both hooks are removed here so that neither the language nor the engine calls into a destroyed
  // frame.
  RemoveLanguageListener(&TXCustomInstallFrame::LanguageChanged, this);
  Engine->UnsubscribeObject(static_cast<const TObject*>(this));
}

void TXCustomInstallFrame::AfterConstruction() {
  TXComponent::AfterConstruction();
  AddLanguageListener(&TXCustomInstallFrame::LanguageChanged, this);
}

// Static trampoline for the language listener; the cast is sound because only `this` is registered
// with it.
void TXCustomInstallFrame::LanguageChanged(TObject* frame) {
  static_cast<TXCustomInstallFrame*>(frame)->UpdateLanguage();
}

// The page state looks these methods up by these exact names, so renaming a string silently cuts
// off the page's data exchange.
void TXCustomInstallFrame::Describe(ClassBuilder<TXCustomInstallFrame>& c) {
  c.Method("ProcessInitPageDataNotification",
           &TXCustomInstallFrame::ProcessInitPageDataNotification);
  c.Method("ProcessUpdatePageDataNotification",
           &TXCustomInstallFrame::ProcessUpdatePageDataNotification);
}

void TXCustomInstallFrame::SetVisible(bool value) {
  view_.SetVisible(value);
  if (value) {
    observable_->Notify(*MakeNotification<TXShownAspect>(this));
    Shown();
  } else {
    observable_->Notify(*MakeNotification<TXHiddenAspect>(this));
  }
}

void TXCustomInstallFrame::DockInto(TComponent* parent, int align) {
  view_.DockInto(parent, align);
  // Docking always shows the view, so it is announced as shown, as in SetVisible(true).
  observable_->Notify(*MakeNotification<TXShownAspect>(this));
  Shown();
}

void TXCustomInstallFrame::ProcessInitPageDataNotification(AXNotification&) {}

void TXCustomInstallFrame::ProcessUpdatePageDataNotification(AXNotification&) {}

// Only the first call after a reset answers true; later calls answer false until EngineReset or a
// failed LoadOnce clears Loaded.
bool TXCustomInstallFrame::TakeFirstLoad() {
  if (Loaded) return false;
  Loaded = true;
  return true;
}

void TXCustomInstallFrame::LoadOnce(const std::function<void()>& fill) {
  if (!TakeFirstLoad()) return;
  try {
    fill();
  } catch (...) {
    // The flag is reopened before rethrowing so that the next show tries the fill again instead of
    // keeping a half-filled page.
    Loaded = false;
    throw;
  }
}

void TXCustomInstallFrame::EngineReset(AXNotification&) {
  Loaded = false;
}

void TXInstallWelcomeFrm::ProcessInitPageDataNotification(AXNotification&) {
  Engine->Reset();
  if (!Engine->WrittenByRestart()) return;
  // Once only: the restarted setup goes on to the download page by itself,
  // as if Next had been pressed, on the next turn of the message loop.
  Engine->Params->Clear();
  // Without a main window there is nobody to receive Next, and the page simply stays.
  if (Engine->MainWindow != nullptr) {
    Engine->Post(&Engine->MainWindow->GetObservable(), MakeNotification<TXActionNextAspect>());
  }
}

void TXInstallWelcomeFrm::UpdateLanguage() {
  PageView().SetCaption(kMainTitle, Engine->ProductName);
}

void TXInstallFinishFrm::ProcessInitPageDataNotification(AXNotification&) {
  PageView().SetCaption(kMainSubTitle, Engine->ResultSubtitle);
  // Only reaching this page sets the flag; nothing in these pages clears it.
  Engine->LaunchProgram = true;
}

void TXInstallFinishFrm::UpdateLanguage() {
  PageView().SetCaption(kMainTitle, Engine->ProductName);
  PageView().SetCaption(kFinishTitle, LgText(WordFinishTitle));
}

}  // namespace vx
