/*
 * Checks how TXObservable decides which subscriptions get a notification, how repeated
 * subscriptions merge, what each unsubscribe form removes, and how the observer list behaves when
 * handlers change it or throw during dispatch. Each test builds a fresh subject with TXRecorder
 * observers. A recorder's Seen list shows what was delivered, and its Then hook lets a handler
 * subscribe, unsubscribe, notify again or throw while the dispatch is still running. The results
 * are read back through Observers(), using Count, Item, HasDeleted and DispatchDepth.
 */
#include "engine/observable.h"

#include <gtest/gtest.h>

#include "engine/aspects.h"
#include "engine/notification.h"
#include "tests/engine/engine_test_support.h"

namespace vx {
namespace {

using test::TXRecorder;

// One row of the matching table: the class and name the observer registers for, a factory that
// builds the sent notification from a name, and whether it is expected to arrive.
struct MatchCase {
  const char* label;
  const TXClass* registered;
  std::string registeredName;
  XRef<IXNotification> (*make)(const std::string& name);
  std::string sentName;
  bool delivered;
};

// Wraps MakeNotification<T> as a plain function so its address fits MatchCase::make; the first
// argument is always null.
template <class T>
XRef<IXNotification> Make(const std::string& name) {
  return MakeNotification<T>(nullptr, name);
}

TEST(ObserverRegistry, MatchesByAspectClassAndName) {
  // Taken together, the rows show these rules. A registration accepts its own class and every
  // derived class, and TObject accepts all. A registered name filters derived notifications only,
  // and it compares case by case ("Mode" does not match "mode"). An exact class match ignores the
  // name. On the root class, a name that differs still blocks delivery.
  const MatchCase cases[] = {
      {"exact class", &TXActionAspect::StaticClass(), "", &Make<TXActionAspect>, "", true},
      {"derived class", &TXActionAspect::StaticClass(), "", &Make<TXActionNextAspect>, "x", true},
      {"unrelated class", &TXActionNextAspect::StaticClass(), "", &Make<TXActionPreviousAspect>, "",
       false},
      {"base not derived", &TXActionNextAspect::StaticClass(), "", &Make<TXActionAspect>, "",
       false},
      {"root accepts all", &TObject::StaticClass(), "", &Make<TXShownAspect>, "", true},
      {"named, derived, same name", &TXChangedAspect::StaticClass(), "mode",
       &Make<TXWizardControlChangedAspect>, "mode", true},
      {"named, derived, other name", &TXChangedAspect::StaticClass(), "mode",
       &Make<TXWizardControlChangedAspect>, "background", false},
      {"named, derived, case differs", &TXChangedAspect::StaticClass(), "mode",
       &Make<TXWizardControlChangedAspect>, "Mode", false},
      {"named, exact class, any name", &TXWizardControlChangedAspect::StaticClass(), "mode",
       &Make<TXWizardControlChangedAspect>, "background", true},
      {"named on root, other name", &TObject::StaticClass(), "mode", &Make<TXShownAspect>, "x",
       false},
  };
  for (const MatchCase& c : cases) {
    // Each row gets a new subject and observer, so no registration or record carries over between
    // rows.
    auto subject = New<TXObservable>();
    TXRecorder observer;
    subject->Subscribe(c.registeredName, *c.registered, observer.Method());
    subject->Notify(*c.make(c.sentName));
    EXPECT_EQ(observer.Seen.size(), c.delivered ? 1U : 0U) << c.label;
  }
}

TEST(ObserverRegistry, SameMethodAndClassRegistersOnce) {
  auto subject = New<TXObservable>();
  TXRecorder observer;
  subject->Subscribe("first", TXChangedAspect::StaticClass(), observer.Method());
  // Same method and class as the named entry, without a name. It does not add a second entry or
  // replace the first.
  subject->Subscribe(TXChangedAspect::StaticClass(), observer.Method());
  EXPECT_EQ(subject->Observers().Count(), 1);
  // The first registration (named) stays: an unnamed derived notification
  // with another name is not delivered.
  subject->Notify(*MakeNotification<TXShownAspect>(nullptr, "other"));
  EXPECT_TRUE(observer.Seen.empty());
  // TXShownAspect is delivered to the TXChangedAspect registration here, so the kept name "first"
  // is what lets it through.
  subject->Notify(*MakeNotification<TXShownAspect>(nullptr, "first"));
  EXPECT_EQ(observer.Seen.size(), 1U);

  // Another class, or the same method of another object, is a new entry.
  TXRecorder other;
  // An entry's identity is its method, including the object, plus its class. This gives 1 + 2 = 3
  // entries.
  subject->Subscribe(TXShownAspect::StaticClass(), observer.Method());
  subject->Subscribe(TXChangedAspect::StaticClass(), other.Method());
  EXPECT_EQ(subject->Observers().Count(), 3);
}

TEST(ObserverRegistry, UnsubscribeFormsRemoveTheirEntries) {
  auto subject = New<TXObservable>();
  TXRecorder a("a"), b("b");
  auto subscribeAll = [&] {
    subject->Subscribe(TXShownAspect::StaticClass(), a.Method());
    subject->Subscribe(TXHiddenAspect::StaticClass(), a.Method());
    subject->Subscribe(TXShownAspect::StaticClass(), b.Method());
  };
  subscribeAll();
  // The class-and-method form removes only a's TXShownAspect entry, going from 3 to 2.
  subject->Unsubscribe(TXShownAspect::StaticClass(), a.Method());
  EXPECT_EQ(subject->Observers().Count(), 2);
  // The method-only form removes a's remaining TXHiddenAspect entry and leaves b's.
  subject->Unsubscribe(a.Method());
  EXPECT_EQ(subject->Observers().Count(), 1);
  EXPECT_EQ(subject->Observers().Item(0).Method, b.Method());

  subscribeAll();
  // Removes every entry whose method belongs to a, which is both of its entries, and leaves b's.
  subject->UnsubscribeObject(static_cast<const TObject*>(&a));
  EXPECT_EQ(subject->Observers().Count(), 1);
  // A null object matches no entry, so the count is unchanged.
  subject->UnsubscribeObject(static_cast<const IXInterface*>(nullptr));
  EXPECT_EQ(subject->Observers().Count(), 1);
}

// Observer base reached through a second base class: the object identity is
// the whole object, whichever view the method was taken from.
struct TXSecondBase {
  virtual ~TXSecondBase() = default;
  int padding = 0;
};
// TXSecondBase comes first, so the TXRecorder view of the object can sit at a different address
// from the object's start.
class TXTwoBases : public TXSecondBase, public TXRecorder {};

TEST(ObserverRegistry, UnsubscribeObjectFindsMethodsOfEveryBaseView) {
  auto subject = New<TXObservable>();
  TXTwoBases observer;
  subject->Subscribe(TXMethod(static_cast<TXRecorder*>(&observer), &TXRecorder::Handle));
  // The method was taken through TXRecorder*, yet the TObject* view still finds it and removes it.
  subject->UnsubscribeObject(static_cast<const TObject*>(&observer));
  EXPECT_EQ(subject->Observers().Count(), 0);
}

TEST(ObserverDispatch, SelfUnsubscribeMarksUntilOutermostDispatchEnds) {
  auto subject = New<TXObservable>();
  TXRecorder quitter("quitter"), stayer("stayer");
  // Starts at -1, so a nested dispatch that never ran cannot pass as a count of 2.
  int nestedCount = -1;
  bool nested = false;
  quitter.Then = [&](AXNotification&) {
    subject->Unsubscribe(quitter.Method());
    // Still listed (marked) while the dispatch runs, so indexes stay valid.
    EXPECT_EQ(subject->Observers().Count(), 2);
    EXPECT_TRUE(subject->Observers().HasDeleted());
    // The guard allows only one nested Notify, so even if the marked handler were called again it
    // could not recurse without end.
    if (!nested) {
      nested = true;
      subject->Notify(*MakeNotification<TXShownAspect>());  // nested dispatch
      nestedCount = subject->Observers().Count();
    }
  };
  subject->Subscribe(quitter.Method());
  subject->Subscribe(stayer.Method());
  subject->Notify(*MakeNotification<TXShownAspect>());

  // The nested dispatch did not call the marked handler and did not purge.
  EXPECT_EQ(quitter.Seen.size(), 1U);
  // Trace: the outer dispatch calls quitter, which marks itself and starts the nested dispatch.
  // The nested dispatch skips quitter and calls stayer (1). The outer dispatch then calls stayer
  // (2). Only after that is the mark purged.
  EXPECT_EQ(nestedCount, 2);
  EXPECT_EQ(stayer.Seen.size(), 2U);
  EXPECT_EQ(subject->Observers().Count(), 1);
  EXPECT_FALSE(subject->Observers().HasDeleted());

  subject->Notify(*MakeNotification<TXShownAspect>());
  EXPECT_EQ(quitter.Seen.size(), 1U);
  EXPECT_EQ(stayer.Seen.size(), 3U);
}

TEST(ObserverDispatch, SubscribeDuringDispatchTakesEffectNextTime) {
  auto subject = New<TXObservable>();
  TXRecorder first("first");
  // Each recorder is held on the heap so its address, stored in its method, stays fixed while the
  // vector grows.
  std::vector<std::unique_ptr<TXRecorder>> added;
  first.Then = [&](AXNotification&) {
    // Enough new entries to make the array move while it is being walked.
    for (int i = 0; i < 40; ++i) {
      added.push_back(std::make_unique<TXRecorder>());
      subject->Subscribe(added.back()->Method());
    }
  };
  subject->Subscribe(first.Method());
  subject->Notify(*MakeNotification<TXShownAspect>());
  // Entries added during a dispatch are not called by that same dispatch.
  for (auto& r : added) EXPECT_TRUE(r->Seen.empty());

  first.Then = nullptr;
  subject->Notify(*MakeNotification<TXShownAspect>());
  for (auto& r : added) EXPECT_EQ(r->Seen.size(), 1U);
}

TEST(ObserverDispatch, ResubscribeDuringDispatchAfterUnsubscribe) {
  auto subject = New<TXObservable>();
  TXRecorder observer;
  observer.Then = [&](AXNotification&) {
    subject->Unsubscribe(observer.Method());
    subject->Subscribe(observer.Method());
  };
  subject->Subscribe(observer.Method());
  subject->Notify(*MakeNotification<TXShownAspect>());
  // After unsubscribing and resubscribing within the dispatch, one entry is left, and it still
  // receives the second notification.
  EXPECT_EQ(subject->Observers().Count(), 1);
  subject->Notify(*MakeNotification<TXShownAspect>());
  EXPECT_EQ(observer.Seen.size(), 2U);
}

TEST(ObserverDispatch, HandlerExceptionLeavesTheListUsable) {
  auto subject = New<TXObservable>();
  TXRecorder thrower, other;
  thrower.Then = [&](AXNotification&) {
    subject->Unsubscribe(thrower.Method());
    throw std::runtime_error("handler failed");
  };
  subject->Subscribe(thrower.Method());
  subject->Subscribe(other.Method());
  // The exception leaves Notify before other is reached: other's only record comes from the later
  // Notify.
  EXPECT_THROW(subject->Notify(*MakeNotification<TXShownAspect>()), std::runtime_error);
  // The depth returns to 0 and the marked entry is purged even though the handler threw.
  EXPECT_EQ(subject->Observers().DispatchDepth(), 0);
  EXPECT_EQ(subject->Observers().Count(), 1);
  subject->Notify(*MakeNotification<TXShownAspect>());
  EXPECT_EQ(other.Seen.size(), 1U);
}

TEST(Observable, WithoutOwnerSendAndPostDeliverAtOnce) {
  auto subject = New<TXObservable>();
  TXRecorder observer;
  subject->Subscribe(observer.Method());
  // With no owner, both Send and Post deliver before they return, in the order they were called.
  subject->Send(MakeNotification<TXShownAspect>());
  subject->Post(MakeNotification<TXHiddenAspect>());
  EXPECT_EQ(observer.Seen, (std::vector<std::string>{"TXShownAspect", "TXHiddenAspect"}));
}

}  // namespace
}  // namespace vx
