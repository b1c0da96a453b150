// The view gear: creates the setup's pages and ties them to the main window
// and to the wizard engine. It owns the page gear (with the page states) and
// the pages' logic; the pages' views belong to the front-end.
#pragma once

#include <memory>
#include <vector>

#include "engine/gear.h"
#include "wizard/install_frame.h"
#include "wizard/page_states.h"

namespace vx {

class TXInstallWizardEngine;

using TXSetupPageGear = TXWizardPageGear<TSetupPageID, TComponent>;

class TXInstallWizardPageGear : public TXSetupPageGear {
  VX_CLASS(TXInstallWizardPageGear, TXSetupPageGear)
};

class TXInstallViewGear : public TXGear {
  VX_CLASS(TXInstallViewGear, TXGear)
 public:
  ~TXInstallViewGear() override;

  // Creates the page gear and the eight pages, wires them to the engine's
  // main window (its dock, its buttons) and shows the welcome page. Called
  // once, with the engine that owns this gear and a main window attached.
  void Bind(TXInstallWizardEngine& engine);

  // Hands every notification it receives on to the gear's own observers.
  void Forwarder(AXNotification& n);

  std::unique_ptr<TXInstallWizardPageGear> PageGear;
  TXInstallWizardEngine* Engine = nullptr;

 private:
  // Creates a page's logic over its view and its page state; `action`, when
  // given, is the aspect with which the state starts the page's work.
  template <class TFrame, class TState, class TView>
  void AddPage(TView& view, const TXClass* action = nullptr);
  // Refuses a cancel request while the engine's work cannot be cancelled.
  void CheckCancel(AXNotification& n);
  // Back to the welcome page, which starts a new setup cycle.
  void Retry(AXNotification& n);

  // Freed after the page gear, whose states are subscribed to them.
  std::vector<std::unique_ptr<TXCustomInstallFrame>> frames_;
};

}  // namespace vx
