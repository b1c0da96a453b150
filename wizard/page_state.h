// The generic wizard page: a page state bound to one view (a frame). The
// state sets the header and the buttons through notifications, which the
// wizard's dock turns into captions and visibility; the view's own data
// exchange reaches it through the view's published methods, which the state
// finds by name. Neither the page nor the view touches the main window or
// the page gear.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "core/object_list.h"
#include "core/words.h"
#include "engine/notification.h"
#include "engine/observable.h"
#include "lang/lg_language.h"

namespace vx {

// Docking alignment that fills the host's client area.
inline constexpr int kAlignClient = 5;

// A page's view as the wizard sees it; every frame of a front-end implements
// it. TControl is the front-end's control type.
template <class TControl>
class IXControl {
 public:
  virtual ~IXControl() = default;
  virtual void SetVisible(bool value) = 0;
  // The view's own observable; its container is the view object.
  virtual IXObservable& GetObservable() = 0;
  // Sets the parent, then the alignment when it is not 0, then shows the view.
  virtual void DockInto(TControl* parent, int align) = 0;
  virtual void Hide() = 0;
};

// Where the pages are shown. Attach subscribes the dock to the page gear's
// notifications; GetHost is the control page views are docked into.
template <class TControl>
class IXWizardDock {
 public:
  virtual ~IXWizardDock() = default;
  virtual void Attach(IXObservable& gear) = 0;
  virtual TControl* GetHost() = 0;
};

template <class TPage, class TControl>
class TXWizardPageState : public TXObservable {
  VX_CLASS(TXWizardPageState, TXObservable)
 public:
  // The view must outlive the state. Subclasses set PageId and NextPageId
  // in their Initialize.
  TXWizardPageState(ConstructKey key, IXEngine* owner, IXControl<TControl>& view)
      : TXObservable(key), View(&view), owner_(owner) {}
  ~TXWizardPageState() override {
    if (View != nullptr) View->GetObservable().UnsubscribeObject(static_cast<const TObject*>(this));
  }

  TXObject* Initialize() override {
    TXObservable::Initialize();
    SetOwner(owner_);
    View->Hide();
    IXObservable& viewObservable = View->GetObservable();
    viewObservable.Subscribe(TXMethod(this, &TXWizardPageState::Forward));
    // The view's data exchange: each published method found by name receives
    // the notifications of its aspect class, and of the classes below it.
    if (TComponent* frame = viewObservable.GetContainer()) {
      const std::array<std::pair<const char*, const TXClass*>, 4> exchange{{
          {"ProcessInitDataNotification", &TXDialogInitDataAspect::StaticClass()},
          {"ProcessInitPageDataNotification", &TXDialogInitPageDataAspect::StaticClass()},
          {"ProcessUpdateDataNotification", &TXDialogUpdateDataAspect::StaticClass()},
          {"ProcessUpdatePageDataNotification", &TXDialogUpdatePageDataAspect::StaticClass()},
      }};
      for (const auto& [name, aspect] : exchange) {
        if (const TXMethodInfo* method = frame->ClassType().FindMethod(name)) {
          Subscribe(*aspect, method->Bind(*frame));
        }
      }
    }
    return this;
  }

  // The page becomes current, coming from `fromPage` (the default value for
  // the first page shown); sets the header and the buttons.
  virtual void Enter(TPage fromPage) { (void)fromPage; }
  // The view has been docked and shown.
  virtual void AfterShow() {}
  // The page stops being current.
  virtual void Leave() {}
  virtual void ProcessInitData(AXNotification& n) { Notify(n); }
  virtual void ProcessUpdateData(AXNotification& n) { Notify(n); }
  virtual TPage PreviousPage() { return PreviousPageId; }
  virtual TPage NextPage() { return NextPageId; }
  // Whether a cancel may go ahead; may name a page to show instead.
  virtual bool QueryCancel(TPage& nextPage) {
    (void)nextPage;
    return true;
  }
  // Whether the window may close without asking QueryCancel.
  virtual bool CanClose() { return false; }
  // Whether the window may be sized or maximized.
  virtual bool CanResize() { return false; }
  // Receives every notification of the view's observable.
  virtual void Forward(AXNotification& n) { Notify(n); }

  // Header and controls, dispatched at once to the state's observers.
  void SetHeader(const std::string& title, const std::string& subtitle, bool flag) {
    auto n = MakeNotification<TXWizardHeaderChangedAspect>();
    auto& a = n->GetTypedAspect();
    a.Title = title;
    a.Subtitle = subtitle;
    a.Flag = flag;
    Notify(*n);
  }
  void SetControl(const std::string& name, const std::string& caption, bool visible, bool enabled) {
    auto n = MakeNotification<TXWizardControlChangedAspect>();
    n->GetTypedAspect().ControlName = name;
    Change(*n, caption, visible, enabled);
  }
  void HideBack() { Button<TXWizardPreviousButtonChangedAspect>({}, false, false); }
  void ShowBack() {
    Button<TXWizardPreviousButtonChangedAspect>("< " + LgText(WordBack), true, true);
  }
  void HideNext() { Button<TXWizardNextButtonChangedAspect>({}, false, false); }
  void ShowNext() { Button<TXWizardNextButtonChangedAspect>(LgText(WordNext) + " >", true, true); }
  void SetNext(const std::string& caption, bool enabled) {
    Button<TXWizardNextButtonChangedAspect>(caption, true, enabled);
  }
  void HideCancel() { Button<TXWizardCancelButtonChangedAspect>({}, false, false); }
  void SetCancel(const std::string& caption) {
    Button<TXWizardCancelButtonChangedAspect>(caption, true, true);
  }

  bool Active = false;
  TPage PageId{};
  TPage PreviousPageId{};
  TPage NextPageId{};
  IXControl<TControl>* View;  // not owned

 private:
  template <class TAspect>
  void Button(const std::string& caption, bool visible, bool enabled) {
    auto n = MakeNotification<TAspect>();
    Change(*n, caption, visible, enabled);
  }
  template <class TNotification>
  void Change(TNotification& n, const std::string& caption, bool visible, bool enabled) {
    auto& a = n.GetTypedAspect();
    a.Caption = caption;
    a.Visible = visible;
    a.Enabled = enabled;
    Notify(n);
  }

  IXEngine* owner_;
};

}  // namespace vx
