/*
 * Tests TXEngine's message queue and its bond with observables and gears. A gear's
 * PostNotification queues on its engine and leaves a wake-up message for the engine's window; the
 * loop's wake-up, or a synchronous send, drains the queue in order, so a send first delivers
 * everything posted before it. Further tests cover what happens to queued messages and owner links
 * when gears move or are freed or the engine goes first, how handler exceptions are reported, when
 * commands run, and gear lookup and start order.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/notification.h"
#include "tests/engine/engine_test_support.h"
#include "tests/host/application_errors.h"

namespace vx {
namespace {

using test::TXRecorder;

class EngineTest : public test::LoopFixture, public ::testing::Test {
 protected:
  // Created for each test; tests that reset it check behaviour when the engine goes first.
  std::unique_ptr<TXEngine> Engine = New<TXEngine>();
};

TEST_F(EngineTest, SendDeliversQueuedMessagesFirstAndNestedSendsBeforeReturning) {
  auto gear = New<TXGear>(Engine.get());
  std::vector<std::string> order;
  TXRecorder outer("outer");
  // Only Shown triggers the nested send, so the Moved it sends does not recurse.
  outer.Then = [&](AXNotification& n) {
    if (!n.GetAspect().Is<TXShownAspect>()) return;
    order.push_back("handler begins");
    gear->SendNotification(MakeNotification<TXMovedAspect>());
    order.push_back("handler ends");
  };
  TXRecorder inner("inner");
  inner.Then = [&](AXNotification& n) { order.push_back(std::string(n.GetAspect().ClassName())); };
  // Subscribed for TXChangedAspect, inner receives Hidden, Shown and Moved, so all three derive
  // from it.
  gear->Subscribe(TXChangedAspect::StaticClass(), inner.Method());
  gear->Subscribe(TXShownAspect::StaticClass(), outer.Method());

  gear->PostNotification(MakeNotification<TXHiddenAspect>());  // queued, window not run yet
  // The send first drains the queued Hidden, then delivers Shown to inner and outer; the nested
  // send of Moved is delivered before outer's handler finishes.
  gear->SendNotification(MakeNotification<TXShownAspect>());
  EXPECT_EQ(order, (std::vector<std::string>{"TXHiddenAspect", "TXShownAspect", "handler begins",
                                             "TXMovedAspect", "handler ends"}));
  // The wake-up of the post finds the queue already empty.
  EXPECT_EQ(Loop.RunUntilIdle(), std::nullopt);
  EXPECT_EQ(order.size(), 5U);
}

TEST_F(EngineTest, PostFromAWorkerDuringADispatchArrivesAfterTheHandlerChain) {
  auto gear = New<TXGear>(Engine.get());
  std::vector<std::string> order;
  TXRecorder poster, second;
  poster.Then = [&](AXNotification& n) {
    if (n.GetName() != "start") return;
    // The worker is joined inside the handler, so both posts are queued before the handler chain
    // for "start" continues.
    std::thread worker([&] {
      gear->PostNotification(MakeNotification<TXShownAspect>(nullptr, "posted 1"));
      gear->PostNotification(MakeNotification<TXShownAspect>(nullptr, "posted 2"));
    });
    worker.join();
  };
  second.Then = [&](AXNotification& n) { order.push_back(n.GetName()); };
  // Subscribing without an aspect class receives every notification.
  gear->Subscribe(poster.Method());
  gear->Subscribe(second.Method());
  // The second handler still sees "start" first; the drain that Send runs
  // then delivers the posts, before the window's wake-up does anything.
  gear->SendNotification(MakeNotification<TXShownAspect>(nullptr, "start"));
  EXPECT_EQ(order, (std::vector<std::string>{"start", "posted 1", "posted 2"}));
  Loop.RunUntilIdle();
  EXPECT_EQ(order.size(), 3U);
}

TEST_F(EngineTest, EngineOwnsItselfSoItsOwnSendsPassItsQueue) {
  // The engine is its own owner, so even its own posts go through its queue.
  EXPECT_EQ(Engine->Owner(), static_cast<IXEngine*>(Engine.get()));
  TXRecorder observer;
  Engine->Subscribe(observer.Method());
  // The qualified call reaches the TXObservable version, which queues rather than delivers; the
  // observer sees nothing until the loop runs.
  Engine->TXObservable::Post(MakeNotification<TXShownAspect>());
  EXPECT_TRUE(observer.Seen.empty());
  EXPECT_EQ(Engine->Queue().Count(), 1U);
  Loop.RunUntilIdle();
  EXPECT_EQ(observer.Seen.size(), 1U);
}

TEST_F(EngineTest, BurstOfPostsIsDeliveredInOrderByOneDrain) {
  auto gear = New<TXGear>(Engine.get());
  TXRecorder observer;
  gear->Subscribe(observer.Method());
  for (int i = 0; i < 50; ++i)
    gear->PostNotification(MakeNotification<TXShownAspect>(nullptr, std::to_string(i)));
  std::vector<std::string> names;
  observer.Then = [&](AXNotification& n) { names.push_back(n.GetName()); };
  // Each post left one wake-up message, 50 in all.
  EXPECT_EQ(Loop.PendingCount(), 50U);
  // The first wake-up removes the other 49 and drains everything.
  Loop.RunUntilIdle();
  ASSERT_EQ(names.size(), 50U);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(names[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_EQ(Loop.PendingCount(), 0U);
}

TEST_F(EngineTest, QuitRequestSurvivesRemovalOfWakeUps) {
  auto gear = New<TXGear>(Engine.get());
  TXRecorder observer;
  gear->Subscribe(observer.Method());
  gear->PostNotification(MakeNotification<TXShownAspect>());
  gear->PostNotification(MakeNotification<TXShownAspect>());
  // The quit request sits between the posts in the loop's queue; Run returns its code, 7.
  Loop.PostQuit(7);
  gear->PostNotification(MakeNotification<TXHiddenAspect>());
  // The first wake-up removes the second, meets the quit request, posts it
  // again and stops; the drain delivers all three notifications.
  EXPECT_EQ(Loop.Run(), 7);
  EXPECT_EQ(observer.Seen,
            (std::vector<std::string>{"TXShownAspect", "TXShownAspect", "TXHiddenAspect"}));
  EXPECT_EQ(Loop.PendingCount(), 0U);
}

TEST_F(EngineTest, SetOwnerDropsMessagesQueuedForTheGear) {
  auto other = New<TXEngine>();
  auto moving = New<TXGear>(Engine.get());
  auto staying = New<TXGear>(Engine.get());
  TXRecorder movingObserver("moving"), stayingObserver("staying");
  moving->Subscribe(movingObserver.Method());
  staying->Subscribe(stayingObserver.Method());
  moving->PostNotification(MakeNotification<TXShownAspect>());
  staying->PostNotification(MakeNotification<TXShownAspect>());
  moving->PostNotification(MakeNotification<TXHiddenAspect>());

  // Moving the gear removes its two queued messages from this engine, leaving only staying's; the
  // later post goes through the other engine, whose window the same loop also runs.
  moving->SetOwner(other.get());
  EXPECT_EQ(Engine->Queue().Count(), 1U);
  moving->PostNotification(MakeNotification<TXMovedAspect>());
  Loop.RunUntilIdle();
  EXPECT_EQ(stayingObserver.Seen, (std::vector<std::string>{"staying:TXShownAspect"}));
  EXPECT_EQ(movingObserver.Seen, (std::vector<std::string>{"moving:TXMovedAspect"}));
}

TEST_F(EngineTest, DestroyedGearTakesItsQueuedMessagesAlong) {
  auto gear = New<TXGear>(Engine.get());
  // AddGear lists the gear so the engine's gear list can be checked after the gear is freed.
  Engine->AddGear(*gear);
  gear->PostNotification(MakeNotification<TXShownAspect>());
  // Freeing the gear removes both its queued message and its entry in the gear list; the loop run
  // then finds nothing left for it.
  gear.reset();
  EXPECT_EQ(Engine->Queue().Count(), 0U);
  EXPECT_TRUE(Engine->GetGears().empty());
  Loop.RunUntilIdle();
}

TEST_F(EngineTest, ListedGearOutlivingItsEngineForgetsIt) {
  auto gear = New<TXGear>(Engine.get());
  Engine->AddGear(*gear);
  gear->PostNotification(MakeNotification<TXShownAspect>());
  Engine.reset();
  EXPECT_EQ(gear->Owner(), nullptr);
  TXRecorder observer;
  gear->Subscribe(observer.Method());
  // Without an owner, Post delivers synchronously.
  gear->Post(MakeNotification<TXHiddenAspect>());  // no engine: delivered at once
  EXPECT_EQ(observer.Seen, (std::vector<std::string>{"TXHiddenAspect"}));
}

TEST_F(EngineTest, ObservablesCreatedForAnEngineOutliveItUnlisted) {
  // Neither is listed with AddGear; both must forget the engine when it goes.
  auto gear = New<TXGear>(Engine.get());
  auto observable = New<TXObservable>();
  observable->SetOwner(Engine.get());
  gear->PostNotification(MakeNotification<TXShownAspect>());
  Engine.reset();
  EXPECT_EQ(gear->Owner(), nullptr);
  EXPECT_EQ(observable->Owner(), nullptr);
  TXRecorder observer;
  gear->Subscribe(observer.Method());
  gear->Post(MakeNotification<TXHiddenAspect>());
  EXPECT_EQ(observer.Seen, (std::vector<std::string>{"TXHiddenAspect"}));
  // Freed after the engine, whose destruction must already have detached both objects.
  gear.reset();  // freed after the engine: must not reach for it
  observable.reset();
}

TEST_F(EngineTest, ObservableMovedToAnotherEngineIsLeftAloneByTheFirst) {
  auto gear = New<TXGear>(Engine.get());
  auto second = New<TXEngine>();
  gear->SetOwner(second.get());
  // The first engine's destruction leaves the moved gear's owner alone; only the second engine's
  // clears it.
  Engine.reset();
  EXPECT_EQ(gear->Owner(), static_cast<IXEngine*>(second.get()));
  second.reset();
  EXPECT_EQ(gear->Owner(), nullptr);
}

TEST_F(EngineTest, GearFreedBeforeItsEngineIsNoLongerAttached) {
  auto gear = New<TXGear>(Engine.get());
  gear.reset();
  Engine.reset();  // would touch the freed gear if it were still attached
}

TEST_F(EngineTest, HandlerExceptionIsReportedAndTheRestIsStillDelivered) {
  test::ApplicationErrorRecorder errors;
  auto gear = New<TXGear>(Engine.get());
  TXRecorder observer;
  observer.Then = [](AXNotification& n) {
    // Throws only for the notification named "fail", so the handler's other deliveries succeed.
    if (n.GetName() == "fail") throw std::runtime_error("handler failed");
  };
  gear->Subscribe(observer.Method());
  gear->PostNotification(MakeNotification<TXShownAspect>(nullptr, "fail"));
  gear->PostNotification(MakeNotification<TXHiddenAspect>());
  EXPECT_EQ(Loop.RunUntilIdle(), std::nullopt);  // nothing else is posted meanwhile
  // The loop's drain catches the exception, reports its message through the application error path
  // and goes on to deliver Hidden.
  EXPECT_EQ(errors.Messages(), (std::vector<std::string>{"handler failed"}));
  EXPECT_EQ(observer.Seen, (std::vector<std::string>{"TXShownAspect", "TXHiddenAspect"}));
  EXPECT_EQ(Engine->Queue().Count(), 0U);

  // A synchronous send passes the exception to its caller; what is queued
  // behind it is delivered by the loop.
  gear->PostNotification(MakeNotification<TXMovedAspect>(nullptr, "fail"));
  gear->PostNotification(MakeNotification<TXHiddenAspect>());
  // Removing the wake-up leaves the explicit Drain as the only thing that reaches the queue before
  // the throw.
  Loop.RemoveMessages(Engine->GetWindowHandle()->GetHandle(), kMsgEngineWake);
  // Drain called directly lets the exception reach the caller; the Hidden behind it is still
  // delivered by the next loop run.
  EXPECT_THROW(Engine->Drain(), std::runtime_error);
  Loop.RunUntilIdle();
  EXPECT_EQ(observer.Seen, (std::vector<std::string>{"TXShownAspect", "TXHiddenAspect",
                                                     "TXMovedAspect", "TXHiddenAspect"}));
}

// A command carried by the queue; records whether it ran.
class TXTestCommand : public TXManagedObject, public virtual IXCommandMessage {
  VX_CLASS(TXTestCommand, TXManagedObject)
 public:
  bool Allowed = true;
  int Executed = 0;
  bool CanExecute() override { return Allowed; }
  int32_t GetCommand() const override { return 1; }
  void Execute() override { ++Executed; }
  // AddRef and Release forward to TXManagedObject so the interface's reference counting uses the
  // object's own count.
  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }
};

TEST_F(EngineTest, CommandsReachGearsAndRunOnlyWhenAllowed) {
  auto gear = New<TXGear>(Engine.get());
  auto plainObservable = New<TXObservable>();
  for (bool allowed : {true, false}) {
    auto command = NewRef<TXTestCommand>();
    command->Allowed = allowed;
    // Sent to a gear, the command runs only if CanExecute returns true; sent to a plain observable
    // it is dropped, so Executed ends at 1 when allowed and 0 otherwise.
    Engine->Send(gear.get(), XRef<IXMessage>(command.get()));
    Engine->Send(plainObservable.get(), XRef<IXMessage>(command.get()));  // not a gear: dropped
    EXPECT_EQ(command->Executed, allowed ? 1 : 0);
  }
}

class TXTracedGear : public TXGear {
  VX_CLASS(TXTracedGear, TXGear)
  std::vector<std::string>* Log = nullptr;
  // Both gears log into one shared list with their Name, so the list shows the order of all start
  // and stop calls.
  void Start() override { Log->push_back(Name + " start"); }
  void Stop() override { Log->push_back(Name + " stop"); }
};

TEST_F(EngineTest, GearsAreFoundByExactNameAndStartedInOrder) {
  std::vector<std::string> started;
  auto view = New<TXTracedGear>(Engine.get());
  auto pages = New<TXTracedGear>(Engine.get());
  view->Name = "View";
  pages->Name = "Pages";
  view->Log = pages->Log = &started;
  Engine->AddGear(*view);
  Engine->AddGear(*pages);

  EXPECT_EQ(Engine->FindGear("Pages"), static_cast<IXGear*>(pages.get()));
  // Names match exactly; a different case finds nothing.
  EXPECT_EQ(Engine->FindGear("pages"), nullptr);
  // The typed overload returns the gear as the requested interface.
  EXPECT_EQ(Engine->FindGear<IXObservable>("View"), static_cast<IXObservable*>(view.get()));
  Engine->Start();
  Engine->Stop();
  // Start and Stop reach the gears in the order AddGear listed them.
  EXPECT_EQ(started,
            (std::vector<std::string>{"View start", "Pages start", "View stop", "Pages stop"}));
}

TEST_F(EngineTest, GearWithoutEngineCannotSendOrPost) {
  auto gear = New<TXGear>(nullptr);
  EXPECT_THROW(gear->PostNotification(MakeNotification<TXShownAspect>()), EInvalidOperation);
  // Both the queued and the synchronous path need an engine and throw EInvalidOperation without
  // one.
  EXPECT_THROW(gear->SendNotification(MakeNotification<TXShownAspect>()), EInvalidOperation);
}

TEST_F(EngineTest, EngineDestroyedWithMessagesQueuedReleasesThem) {
  auto n = MakeNotification<TXShownAspect>();
  Engine->TXObservable::Post(n);
  // One reference is held by the test and one by the engine's queue.
  EXPECT_EQ(n->RefCount(), 2);
  Engine.reset();
  // Destroying the engine released the queue's reference.
  EXPECT_EQ(n->RefCount(), 1);
  // The wake-up message went with the engine's window.
  EXPECT_EQ(Loop.PendingCount(), 0U);
}

}  // namespace
}  // namespace vx
