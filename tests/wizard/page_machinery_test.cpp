// The generic page machinery on a wizard of its own: three pages whose
// states and views write every step into one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/words.h"
#include "engine/engine.h"
#include "lang/lg_language.h"
#include "persist/stream_adapters.h"
#include "tests/engine/engine_test_support.h"
#include "tests/lang/language_test_support.h"
#include "wizard/page_gear.h"

namespace vx {
namespace {

enum TTestPage : uint8_t { tpNone, tpOne, tpTwo, tpThree };

// The array is indexed by the enum value, with tpNone at 0. A value above tpThree would read past
// its end.
const char* PageName(TTestPage page) {
  static const char* const names[] = {"None", "One", "Two", "Three"};
  return names[page];
}

using Log = std::vector<std::string>;

// A view that logs its docking and hiding and the data exchange it takes
// part in through its published methods.
class TXTestFrame : public TXComponent, public IXControl<TComponent> {
  VX_CLASS(TXTestFrame, TXComponent)
 public:
  TXTestFrame(std::string name, Log& log)
      : name_(std::move(name)), log_(log), observable_(New<TXContainedObservable>(this)) {}

  void SetVisible(bool value) override { Write(value ? "show" : "hide"); }
  IXObservable& GetObservable() override { return *observable_; }
  // The log names the parent and the alignment. In these tests that is always "host", the name the
  // fixture gives the dock's component.
  void DockInto(TComponent* parent, int align) override {
    Write("dock " + std::string(parent != nullptr ? parent->Name() : "nowhere") + " " +
          std::to_string(align));
  }
  void Hide() override { Write("hide"); }

 protected:
  void Write(const std::string& what) { log_.push_back(name_ + ": " + what); }
  // Only the aspect's class name is logged, which is what tells the init and update notifications
  // apart.
  static std::string Aspect(AXNotification& n) { return std::string(n.GetAspect().ClassName()); }

 private:
  std::string name_;
  Log& log_;
  std::unique_ptr<TXContainedObservable> observable_;
};

// This view publishes both page-data methods. The gear finds them by name: on entering a page it
// logs "init", on leaving it logs "update".
class TXLoggingFrame : public TXTestFrame {
  VX_CLASS(TXLoggingFrame, TXTestFrame)
 public:
  void ProcessInitPageDataNotification(AXNotification& n) { Write("init " + Aspect(n)); }
  void ProcessUpdatePageDataNotification(AXNotification& n) { Write("update " + Aspect(n)); }
  static void Describe(ClassBuilder<TXLoggingFrame>& c) {
    c.Method("ProcessInitPageDataNotification", &TXLoggingFrame::ProcessInitPageDataNotification);
    c.Method("ProcessUpdatePageDataNotification",
             &TXLoggingFrame::ProcessUpdatePageDataNotification);
  }
};

// A view that publishes only the general init-data method: it receives the
// init-page-data notifications too, and nothing when its page is left.
class TXInitOnlyFrame : public TXTestFrame {
  VX_CLASS(TXInitOnlyFrame, TXTestFrame)
 public:
  void ProcessInitDataNotification(AXNotification& n) { Write("init data " + Aspect(n)); }
  // Only the general init method is registered here. So this view logs the init-page data under
  // "init data" and logs nothing when its page is left.
  static void Describe(ClassBuilder<TXInitOnlyFrame>& c) {
    c.Method("ProcessInitDataNotification", &TXInitOnlyFrame::ProcessInitDataNotification);
  }
};

using TXTestPageState = TXWizardPageState<TTestPage, TComponent>;
using TXTestPageGear = TXWizardPageGear<TTestPage, TComponent>;

class TXLoggingPageState : public TXTestPageState {
  VX_CLASS(TXLoggingPageState, TXTestPageState)
 public:
  // The entry is logged before the throw, so a failed Enter still shows in the log.
  void Enter(TTestPage fromPage) override {
    Write(std::string("enter from ") + PageName(fromPage));
    if (FailEnter) throw std::runtime_error("enter failed");
  }
  void AfterShow() override { Write("after show"); }
  void Leave() override { Write("leave"); }
  // The page to go to is written through nextPage whether or not the cancel is allowed.
  bool QueryCancel(TTestPage& nextPage) override {
    Write("query cancel");
    nextPage = CancelTo;
    return AllowCancel;
  }
  bool CanClose() override { return AllowClose; }

  // The log that Write appends to. Add sets it, and Write dereferences it without a check.
  Log* Target = nullptr;
  bool FailEnter = false;
  bool AllowCancel = true;
  bool AllowClose = false;
  TTestPage CancelTo = tpNone;

 private:
  void Write(const std::string& what) {
    Target->push_back(std::string(PageName(PageId)) + " state: " + what);
  }
};

class PageMachinery : public test::LoopFixture, public ::testing::Test {
 protected:
  PageMachinery() {
    // The host's name is what DockInto writes, as in "dock host 5".
    host_.SetName("host");
    gear_->Dock = &dock_;
    gear_->Subscribe(TXWizardPageChangedAspect::StaticClass(), changes_.Method());
  }

  // Adds page `id` over a new frame of class F; Next leads to `next`.
  template <class F = TXLoggingFrame>
  TXLoggingPageState& Add(TTestPage id, TTestPage next) {
    // The frame is named after its page and writes into the same log as the states. frames_ keeps
    // it alive, while the state is handed *frame.
    auto frame = std::make_unique<F>(PageName(id), log_);
    auto state = New<TXLoggingPageState>(static_cast<IXEngine*>(engine_.get()), *frame);
    frames_.push_back(std::move(frame));
    state->PageId = id;
    state->NextPageId = next;
    state->Target = &log_;
    // AddPage hands back the base state; this cast turns it back into the logging state that was
    // just added.
    return static_cast<TXLoggingPageState&>(gear_->AddPage(std::move(state)));
  }

  // The dock only supplies the host component. Attach ignores the observable it is given.
  struct Dock : IXWizardDock<TComponent> {
    explicit Dock(TComponent& host) : Host(host) {}
    void Attach(IXObservable&) override {}
    TComponent* GetHost() override { return &Host; }
    TComponent& Host;
  };

  // Members are initialised in declaration order. engine_ comes before gear_, so gear_'s
  // initialiser can use engine_.get().
  std::unique_ptr<TXEngine> engine_ = New<TXEngine>();
  TXComponent host_;
  Dock dock_{host_};
  Log log_;
  std::vector<std::unique_ptr<TXTestFrame>> frames_;
  std::unique_ptr<TXTestPageGear> gear_ =
      New<TXTestPageGear>(static_cast<IXEngine*>(engine_.get()));
  test::TXRecorder changes_;
};

TEST_F(PageMachinery, ConstructionHidesTheViewAndWiresItsPublishedMethodsByName) {
  Add(tpOne, tpTwo);
  Add<TXInitOnlyFrame>(tpTwo, tpOne);
  // Building a page hides its view at once, before anything is shown.
  EXPECT_EQ(log_, (Log{"One: hide", "Two: hide"}));
  log_.clear();

  // Start enters the first page added, with tpNone as the page it came from. ActivateFirst is
  // false here, so each old page is left and hidden before the new one is entered.
  gear_->Start();
  gear_->ShowPage(tpTwo);
  gear_->ShowPage(tpOne);
  // The init-only view receives the init-page data through its general
  // method, and nothing when its page is left.
  EXPECT_EQ(log_, (Log{"One state: enter from None", "One: init TXDialogInitPageDataAspect",
                       "One: dock host 5", "One state: after show",
                       "One: update TXDialogUpdatePageDataAspect", "One state: leave", "One: hide",
                       "Two state: enter from One", "Two: init data TXDialogInitPageDataAspect",
                       "Two: dock host 5", "Two state: after show", "Two state: leave", "Two: hide",
                       "One state: enter from Two", "One: init TXDialogInitPageDataAspect",
                       "One: dock host 5", "One state: after show"}));
  log_.clear();

  // Init data dispatched on the gear reaches every page.
  gear_->Notify(*MakeNotification<TXDialogInitDataAspect>());
  // Only Two logs. One's view publishes no general init-data method, so the notification finds
  // nothing to call on it.
  EXPECT_EQ(log_, (Log{"Two: init data TXDialogInitDataAspect"}));
}

TEST_F(PageMachinery, ShowPageOrderWithAndWithoutActivateFirst) {
  const struct {
    bool activateFirst;
    Log expected;
  } cases[] = {
      {true,
       {"One: update TXDialogUpdatePageDataAspect", "Two state: enter from One",
        "Two: init TXDialogInitPageDataAspect", "Two: dock host 5", "Two state: after show",
        "One state: leave", "One: hide"}},
      {false,
       {"One: update TXDialogUpdatePageDataAspect", "One state: leave", "One: hide",
        "Two state: enter from One", "Two: init TXDialogInitPageDataAspect", "Two: dock host 5",
        "Two state: after show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.activateFirst);
    // Each case gets a fresh gear, so the pages are added to it again. The subscription from the
    // constructor was made on the old gear.
    gear_ = New<TXTestPageGear>(static_cast<IXEngine*>(engine_.get()));
    gear_->Dock = &dock_;
    // When ActivateFirst is true, the new page is entered, docked and shown before the old one is
    // left and hidden. When false, the old page goes first. In both orders, One's data update
    // comes first.
    gear_->ActivateFirst = c.activateFirst;
    Add(tpOne, tpTwo);
    Add(tpTwo, tpOne);
    gear_->Start();
    log_.clear();
    // The change is announced after the old page has gone.
    gear_->Subscribe(TXWizardPageChangedAspect::StaticClass(), changes_.Method());
    changes_.Then = [this](AXNotification& n) {
      log_.push_back(std::string("changed to ") +
                     PageName(n.AspectAs<TXWizardPageChangedAspectOf<TTestPage>>().Page));
    };
    gear_->ShowPage(tpTwo);
    Log expected = c.expected;
    expected.push_back("changed to Two");
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(gear_->Current->PageId, tpTwo);
    EXPECT_TRUE(gear_->Current->Active);
    // Pages[0] is One, the first page added.
    EXPECT_FALSE(gear_->Pages[0]->Active);
    changes_.Then = nullptr;
  }
}

TEST_F(PageMachinery, ShowingTheCurrentOrAnUnknownPageDoesNothing) {
  Add(tpOne, tpTwo);
  gear_->Start();
  log_.clear();
  changes_.Seen.clear();
  gear_->ShowPage(tpOne);
  // tpOne is already current and tpThree was never added. Neither call logs anything or announces
  // a change.
  gear_->ShowPage(tpThree);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(changes_.Seen.empty());
}

TEST_F(PageMachinery, NextAndPreviousActionsOfAPageSwitchPages) {
  TXLoggingPageState& one = Add(tpOne, tpTwo);
  TXLoggingPageState& two = Add(tpTwo, tpThree);
  Add(tpThree, tpOne);
  gear_->Start();
  one.Notify(*MakeNotification<TXActionNextAspect>());
  EXPECT_EQ(gear_->Current->PageId, tpTwo);
  // Previous goes to PreviousPageId, which Add leaves unset, so it is set here before the action.
  two.PreviousPageId = tpOne;
  two.Notify(*MakeNotification<TXActionPreviousAspect>());
  EXPECT_EQ(gear_->Current->PageId, tpOne);
  gear_->GoNext();
  gear_->GoNext();
  // Two GoNext calls from One follow the NextPageId links, One to Two to Three.
  EXPECT_EQ(gear_->Current->PageId, tpThree);
}

TEST_F(PageMachinery, ButtonAndHeaderOperationsReachTheDockThroughTheGear) {
  StartLanguage();
  // The word table supplies the plain words. The gear decorates them: "< Back" and "Next >".
  TXRawStringStream words(test::WordTable({{WordBack, "Back"}, {WordNext, "Next"}}));
  TXLg::Current()->LoadWords(words);
  TXLoggingPageState& page = Add(tpOne, tpTwo);
  test::TXRecorder dock;
  std::vector<std::string> seen;
  dock.Then = [&seen](AXNotification& n) {
    if (auto* c = dynamic_cast<TXWizardControlChangedAspect*>(&n.GetAspect())) {
      seen.push_back(std::string(c->ClassName()) + " " + c->ControlName + " '" + c->Caption + "' " +
                     (c->Visible ? "visible" : "hidden") + " " +
                     (c->Enabled ? "enabled" : "disabled"));
    } else if (auto* h = dynamic_cast<TXWizardHeaderChangedAspect*>(&n.GetAspect())) {
      seen.push_back("header " + h->Title + "/" + h->Subtitle + (h->Flag ? " flag" : ""));
    }
  };
  // Subscribing to the TXChangedAspect base class brings in every header, control and button
  // change. The recorder sorts them by their concrete type.
  gear_->Subscribe(TXChangedAspect::StaticClass(), dock.Method());

  page.SetHeader("Title", "Sub", true);
  page.SetControl("mode", "caption", true, false);
  page.ShowBack();
  page.HideBack();
  page.ShowNext();
  page.SetNext("Install", false);
  page.HideNext();
  page.SetCancel("Finish");
  page.HideCancel();
  // A hidden button is always reported with an empty caption and disabled. SetNext can show a
  // visible Next button that is disabled.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "header Title/Sub flag",
                      "TXWizardControlChangedAspect mode 'caption' visible disabled",
                      "TXWizardPreviousButtonChangedAspect Prev '< Back' visible enabled",
                      "TXWizardPreviousButtonChangedAspect Prev '' hidden disabled",
                      "TXWizardNextButtonChangedAspect Next 'Next >' visible enabled",
                      "TXWizardNextButtonChangedAspect Next 'Install' visible disabled",
                      "TXWizardNextButtonChangedAspect Next '' hidden disabled",
                      "TXWizardCancelButtonChangedAspect Cancel 'Finish' visible enabled",
                      "TXWizardCancelButtonChangedAspect Cancel '' hidden disabled",
                  }));
  ShutdownLanguage();
}

TEST_F(PageMachinery, RequestsOfTheMainWindow) {
  const struct {
    const char* name;
    int32_t action;
    bool allowCancel, allowClose;
    TTestPage cancelTo;
    bool refused;
    bool asked;         // QueryCancel was asked
    int cancelActions;  // TXActionCancelAspect forwarded by the gear
    TTestPage shown;
  } cases[] = {
      {"cancel allowed", kActionCancel, true, false, tpNone, false, true, 0, tpOne},
      {"cancel to a page", kActionCancel, true, false, tpThree, false, true, 0, tpThree},
      {"cancel refused", kActionCancel, false, false, tpThree, true, true, 0, tpOne},
      {"size", kActionSize, true, true, tpNone, true, false, 0, tpOne},
      {"maximize", kActionMaximize, true, true, tpNone, true, false, 0, tpOne},
      {"close outright", kActionClose, false, true, tpNone, false, false, 1, tpOne},
      {"close asked, allowed", kActionClose, true, false, tpThree, false, true, 1, tpOne},
      {"close asked, refused", kActionClose, false, false, tpNone, true, true, 0, tpOne},
      {"minimize forwarded", kActionMinimize, true, false, tpNone, false, false, 0, tpOne},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh gear for each case, with pages One and Three. One is the page Start shows, and Three
    // is where a cancel may lead.
    gear_ = New<TXTestPageGear>(static_cast<IXEngine*>(engine_.get()));
    TXLoggingPageState& one = Add(tpOne, tpTwo);
    Add(tpThree, tpOne);
    one.AllowCancel = c.allowCancel;
    one.AllowClose = c.allowClose;
    one.CancelTo = c.cancelTo;
    gear_->Start();
    test::TXRecorder forwarded;
    // forwarded records the class names of the custom aspects the gear passes on to its
    // subscribers.
    gear_->Subscribe(TXCustomAspect::StaticClass(), forwarded.Method());
    log_.clear();

    auto request = MakeNotification<TXRequestActionAspect>();
    request->GetTypedAspect().Action = c.action;
    // HandleRequest marks the request as refused or not. Size and maximize are refused without
    // asking. Close is forwarded as a cancel action without asking when CanClose is true.
    // Otherwise the page's QueryCancel decides, and it may pick a page to show, such as Three.
    gear_->HandleRequest(*request);
    EXPECT_EQ(request->GetTypedAspect().Refused, c.refused);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "One state: query cancel"), c.asked ? 1 : 0);
    EXPECT_EQ(std::count(forwarded.Seen.begin(), forwarded.Seen.end(), "TXActionCancelAspect"),
              c.cancelActions);
    EXPECT_EQ(gear_->Current->PageId, c.shown);
    if (c.action == kActionMinimize) {
      // A minimize request is passed on unchanged, as the request itself, and nothing else is
      // forwarded.
      EXPECT_EQ(forwarded.Seen, (std::vector<std::string>{"TXRequestActionAspect"}));
    }
  }
}

TEST_F(PageMachinery, AFailingActivationLeavesExactlyOnePageActive) {
  // With ActivateFirst, Two's Enter runs while One is still active. So the throw tests what the
  // gear does with two pages half switched.
  gear_->ActivateFirst = true;
  Add(tpOne, tpTwo);
  TXLoggingPageState& two = Add(tpTwo, tpOne);
  gear_->Start();
  two.FailEnter = true;
  changes_.Seen.clear();
  EXPECT_THROW(gear_->ShowPage(tpTwo), std::runtime_error);
  // The old page was left and hidden and the change announced all the same.
  EXPECT_EQ(gear_->Current, &two);
  EXPECT_FALSE(gear_->Pages[0]->Active);
  EXPECT_EQ(log_.back(), "One: hide");
  EXPECT_EQ(changes_.Seen.size(), 1U);
  // The wizard goes on from there.
  two.FailEnter = false;
  gear_->GoNext();
  // GoNext from Two follows its link back to One, which becomes the only active page.
  EXPECT_EQ(gear_->Current->PageId, tpOne);
  EXPECT_TRUE(gear_->Pages[0]->Active);
  EXPECT_FALSE(two.Active);
}

}  // namespace
}  // namespace vx
