// The generic page gear: owns the page states of a wizard, knows the current
// page, switches pages and routes the user's actions and requests to the
// current page.
#pragma once

#include <memory>
#include <vector>

#include "engine/gear.h"
#include "wizard/page_state.h"

namespace vx {

template <class TPage, class TControl>
class TXWizardPageGear : public TXCustomGear {
  VX_CLASS(TXWizardPageGear, TXCustomGear)
 public:
  using TState = TXWizardPageState<TPage, TControl>;
  using TComparer = int (*)(const TPage&, const TPage&);

  // The default comparer of the identifier type.
  static int DefaultCompare(const TPage& a, const TPage& b) { return a < b ? -1 : (b < a ? 1 : 0); }

  // Appends the state and wires it: its header, control and button
  // notifications reach the gear's observers, its next and previous actions
  // switch pages, and init-data and update-data notifications dispatched on
  // the gear reach it.
  TState& AddPage(std::unique_ptr<TState> state) {
    TState& page = *state;
    Pages.push_back(std::move(state));
    const TXMethod forward(this, &TXWizardPageGear::Forward);
    page.Subscribe(TXWizardHeaderShowAspect::StaticClass(), forward);
    page.Subscribe(TXWizardHeaderHideAspect::StaticClass(), forward);
    page.Subscribe(TXWizardHeaderChangedAspect::StaticClass(), forward);
    page.Subscribe(TXWizardControlChangedAspect::StaticClass(), forward);
    page.Subscribe(TXActionNextAspect::StaticClass(), TXMethod(this, &TXWizardPageGear::GoNext));
    page.Subscribe(TXActionPreviousAspect::StaticClass(),
                   TXMethod(this, &TXWizardPageGear::GoBack));
    Subscribe(TXDialogInitDataAspect::StaticClass(), TXMethod(&page, &TState::ProcessInitData));
    Subscribe(TXDialogUpdateDataAspect::StaticClass(), TXMethod(&page, &TState::ProcessUpdateData));
    return page;
  }

  int IndexOfPage(TPage id) const {
    for (size_t i = 0; i < Pages.size(); ++i) {
      if (Comparer(Pages[i]->PageId, id) == 0) return static_cast<int>(i);
    }
    return -1;
  }

  // The old page writes its data back, the new one is activated, the old one
  // deactivated (before the new one's activation when ActivateFirst is
  // false), and the change is announced. However the new page's activation
  // ends, the old page is deactivated and the change announced, so exactly
  // one page stays active; an exception then goes on to the caller.
  void ShowPage(TPage id) {
    const int index = IndexOfPage(id);
    if (index < 0) return;
    TState& page = *Pages[static_cast<size_t>(index)];
    TState* old = Current;
    TPage fromPage{};
    if (old != nullptr) {
      if (Comparer(old->PageId, id) == 0) return;
      fromPage = old->PageId;
      old->ProcessUpdateData(*MakeNotification<TXDialogUpdatePageDataAspect>());
      if (!ActivateFirst) Deactivate(*old);
    }
    Current = &page;
    const auto complete = [this, old, id] {
      if (old != nullptr && ActivateFirst) Deactivate(*old);
      auto changed = MakeNotification<TXWizardPageChangedAspectOf<TPage>>(this);
      changed->GetTypedAspect().Page = id;
      Notify(*changed);
    };
    try {
      Activate(page, fromPage);
    } catch (...) {
      complete();
      throw;
    }
    complete();
  }

  // Shows the first page.
  void Start() override {
    if (!Pages.empty()) ShowPage(Pages.front()->PageId);
  }
  void GoBack() {
    if (Current != nullptr) ShowPage(Current->PreviousPage());
  }
  void GoNext() {
    if (Current != nullptr) ShowPage(Current->NextPage());
  }
  void GoBack(AXNotification&) { GoBack(); }
  void GoNext(AXNotification&) { GoNext(); }
  void Forward(AXNotification& n) { Notify(n); }
  void HandleAction(AXNotification& n) { Forward(n); }

  // A request of the main window: cancel asks the current page, size and
  // maximize are refused unless the page allows resizing, close is allowed
  // outright or asks like cancel and is then announced as a cancel action;
  // any other request goes to the gear's observers.
  void HandleRequest(AXNotification& n) {
    auto* request = dynamic_cast<TXRequestActionAspect*>(&n.GetAspect());
    if (Current == nullptr || request == nullptr) return;
    TPage next{};
    switch (request->Action) {
      case kActionCancel:
        if (Current->QueryCancel(next)) {
          if (Comparer(next, TPage{}) != 0) ShowPage(next);
        } else {
          request->Refused = true;
        }
        break;
      case kActionMaximize:
      case kActionSize:
        if (!Current->CanResize()) request->Refused = true;
        break;
      case kActionClose:
        if (!Current->CanClose() && !Current->QueryCancel(next)) {
          request->Refused = true;
          return;
        }
        Forward(*MakeNotification<TXActionCancelAspect>());
        break;
      default:
        Forward(n);
        break;
    }
  }

  bool ActivateFirst = false;
  TComparer Comparer = &DefaultCompare;
  std::vector<std::unique_ptr<TState>> Pages;
  TState* Current = nullptr;
  IXWizardDock<TControl>* Dock = nullptr;  // not owned

 private:
  void Activate(TState& state, TPage fromPage) {
    state.Active = true;
    state.Enter(fromPage);
    state.ProcessInitData(*MakeNotification<TXDialogInitPageDataAspect>());
    state.View->DockInto(Dock != nullptr ? Dock->GetHost() : nullptr, kAlignClient);
    state.AfterShow();
  }
  // Without an update of its own: ShowPage has asked the page for its data.
  void Deactivate(TState& state) {
    state.Active = false;
    state.Leave();
    state.View->Hide();
  }
};

}  // namespace vx
