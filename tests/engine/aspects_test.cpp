/*
 * Exercises the aspect classes that notifications carry and the request-then-act protocol built on
 * them. Observables here dispatch by aspect class, so a handler subscribed for a base class also
 * receives its descendants; notifications are reference-counted and free their aspect on the last
 * release. The request tests subscribe two TXVetoer handlers to one observable and check that
 * every handler is asked before the action runs, that a refusal reaches later handlers, and that a
 * refused request runs neither the callback nor the action announcement.
 */
#include "engine/aspects.h"

#include <gtest/gtest.h>

#include "engine/notification.h"
#include "engine/observable.h"
#include "engine/request.h"
#include "tests/engine/engine_test_support.h"

namespace vx {
namespace {

using test::TXRecorder;

TEST(Aspects, FixedCodesAndButtonNamesAreSetAtCreation) {
  // Each action aspect carries its code from construction; the test pins the cancel, previous and
  // next codes, and a new request aspect is not refused.
  EXPECT_EQ(New<TXRequestActionCancelAspect>()->Action, -30);
  EXPECT_EQ(New<TXActionCancelAspect>()->Action, -30);
  EXPECT_EQ(New<TXActionPreviousAspect>()->Action, -31);
  EXPECT_EQ(New<TXActionNextAspect>()->Action, -32);
  EXPECT_FALSE(New<TXRequestActionAspect>()->Refused);
  EXPECT_EQ(New<TXWizardPreviousButtonChangedAspect>()->ControlName, "Prev");
  EXPECT_EQ(New<TXWizardNextButtonChangedAspect>()->ControlName, "Next");
  EXPECT_EQ(New<TXWizardCancelButtonChangedAspect>()->ControlName, "Cancel");
  // The helper templates add no level to the class tree.
  EXPECT_EQ(TXActionNextAspect::StaticClass().Parent(), &TXActionAspect::StaticClass());
  EXPECT_EQ(TXWizardNextButtonChangedAspect::StaticClass().Parent(),
            &TXWizardButtonChangedAspect::StaticClass());
}

TEST(Aspects, RegistrationForABaseClassReceivesItsDescendants) {
  auto subject = New<TXObservable>();
  TXRecorder anyAction("action"), nextOnly("next"), initData("init");
  subject->Subscribe(TXActionAspect::StaticClass(), anyAction.Method());
  subject->Subscribe(TXActionNextAspect::StaticClass(), nextOnly.Method());
  subject->Subscribe(TXDialogInitDataAspect::StaticClass(), initData.Method());
  // Of five notifications, anyAction receives next, previous and cancel; nextOnly only next;
  // initData only the page init data, so TXDialogUpdatePageDataAspect is not among its
  // descendants.
  subject->Notify(*MakeNotification<TXActionNextAspect>());
  subject->Notify(*MakeNotification<TXActionPreviousAspect>());
  subject->Notify(*MakeNotification<TXActionCancelAspect>());
  subject->Notify(*MakeNotification<TXDialogInitPageDataAspect>());
  subject->Notify(*MakeNotification<TXDialogUpdatePageDataAspect>());
  EXPECT_EQ(anyAction.Seen.size(), 3U);
  EXPECT_EQ(nextOnly.Seen, (std::vector<std::string>{"next:TXActionNextAspect"}));
  EXPECT_EQ(initData.Seen, (std::vector<std::string>{"init:TXDialogInitPageDataAspect"}));
}

// An aspect that reports its destruction.
class TXTracedAspect : public TXChangedAspect {
  VX_CLASS(TXTracedAspect, TXChangedAspect)
  bool* Freed = nullptr;
  // Freed must be set before the aspect is destroyed, because the destructor writes through it.
  ~TXTracedAspect() override { *Freed = true; }
};

TEST(Notification, LastReleaseFreesTheAspect) {
  bool freed = false;
  auto aspect = New<TXTracedAspect>();
  aspect->Freed = &freed;
  TObject sender;
  auto n = MakeNotification(std::move(aspect), &sender, "name");
  EXPECT_EQ(n->GetSender(), &sender);
  EXPECT_EQ(n->GetName(), "name");
  EXPECT_EQ(&n->AspectAs<TXChangedAspect>(), &n->GetTypedAspect());
  // AspectAs throws std::bad_cast when the aspect is not of the requested class.
  EXPECT_THROW(n->AspectAs<TXActionAspect>(), std::bad_cast);
  XRef<IXNotification> second(n);
  n.reset();
  // Resetting n drops one of two references, so the aspect stays alive until second is reset too.
  EXPECT_FALSE(freed);
  second.reset();
  EXPECT_TRUE(freed);
}

// Handlers used by the request tests.
class TXVetoer : public TObject {
 public:
  bool Veto = false;
  std::vector<std::string> Seen;
  void OnRequest(AXNotification& n) {
    auto& request = n.AspectAs<TXRequestActionAspect>();
    // Records whether an earlier handler already refused, then refuses as well when Veto is set.
    Seen.push_back(request.Refused ? "already refused" : "asked");
    if (Veto) request.Refused = true;
  }
  void OnAction(AXNotification& n) {
    const auto& action = n.AspectAs<TXActionAspect>();
    Seen.push_back(std::string(n.GetAspect().ClassName()) + " " + std::to_string(action.Action) +
                   "/" + std::to_string(action.Param));
  }
  void Watch(IXObservable& o) {
    o.Subscribe(TXRequestActionAspect::StaticClass(), TXMethod(this, &TXVetoer::OnRequest));
    o.Subscribe(TXActionAspect::StaticClass(), TXMethod(this, &TXVetoer::OnAction));
  }
};

TEST(RequestAndRefuse, UnrefusedCancelIsPerformedAndAnnouncedOnce) {
  auto form = New<TXObservable>();
  TXVetoer first, second;
  first.Watch(*form);
  second.Watch(*form);
  int performed = 0;
  // RequestCancel returns true and runs the callback once; both handlers see the request before
  // either sees the cancel action carrying param 5.
  EXPECT_TRUE(RequestCancel(*form, 5, [&] { ++performed; }));
  EXPECT_EQ(performed, 1);
  const std::vector<std::string> expected{"asked", "TXActionCancelAspect -30/5"};
  EXPECT_EQ(first.Seen, expected);
  EXPECT_EQ(second.Seen, expected);
}

TEST(RequestAndRefuse, VetoIsFinal) {
  auto form = New<TXObservable>();
  TXVetoer vetoer, later;
  vetoer.Veto = true;
  vetoer.Watch(*form);
  later.Watch(*form);  // does not undo the veto
  int performed = 0;
  EXPECT_FALSE(RequestAction(*form, kActionSize, 0, [&] { ++performed; }));
  EXPECT_EQ(performed, 0);
  // After the veto the action is never announced, so neither handler records an action entry.
  EXPECT_EQ(vetoer.Seen, (std::vector<std::string>{"asked"}));
  EXPECT_EQ(later.Seen, (std::vector<std::string>{"already refused"}));
}

}  // namespace
}  // namespace vx
