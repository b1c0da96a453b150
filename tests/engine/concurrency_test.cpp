// Worker threads post to one engine while the user-interface thread runs the
// message loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/notification.h"
#include "tests/engine/engine_test_support.h"

namespace vx {
namespace {

class TXStampAspect : public TXCustomAspect {
  VX_CLASS(TXStampAspect, TXCustomAspect)
  int Thread = 0;
  int Sequence = 0;
};

// Counts the drains its window starts.
class TXCountingEngine : public TXEngine {
  VX_CLASS(TXCountingEngine, TXEngine)
  int Drains = 0;
  void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message == kMsgEngineWake) ++Drains;
    TXEngine::WindowProc(message, wParam, lParam);
  }
};

// Checks that each thread's notifications arrive once and in order.
class TXSequenceChecker : public TObject {
 public:
  explicit TXSequenceChecker(int threads) : Next(static_cast<size_t>(threads), 0) {}
  void OnStamp(AXNotification& n) {
    const auto& stamp = n.AspectAs<TXStampAspect>();
    int& expected = Next[static_cast<size_t>(stamp.Thread)];
    if (stamp.Sequence != expected) ++OutOfOrder;
    expected = stamp.Sequence + 1;
    ++Delivered;
  }
  std::vector<int> Next;
  int OutOfOrder = 0;
  int Delivered = 0;
};

class EngineConcurrency : public test::LoopFixture, public ::testing::Test {};

TEST_F(EngineConcurrency, PostsFromManyThreadsArriveOnceInOrderWithFewDrains) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20000;
  auto engine = New<TXCountingEngine>();
  auto gear = New<TXGear>(engine.get());
  TXSequenceChecker checker(kThreads);
  gear->Subscribe(TXStampAspect::StaticClass(), TXMethod(&checker, &TXSequenceChecker::OnStamp));

  std::atomic<int> running{kThreads};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto n = MakeNotification<TXStampAspect>();
        n->GetTypedAspect().Thread = t;
        n->GetTypedAspect().Sequence = i;
        gear->PostNotification(n);
      }
      // The last poster ends the loop; its quit request queues behind every
      // wake-up already posted.
      if (running.fetch_sub(1) == 1) Loop.PostQuit(0);
    });
  }
  EXPECT_EQ(Loop.Run(), 0);
  for (auto& w : workers) w.join();

  EXPECT_EQ(checker.Delivered, kThreads * kPerThread);
  EXPECT_EQ(checker.OutOfOrder, 0);
  for (int next : checker.Next) EXPECT_EQ(next, kPerThread);
  EXPECT_EQ(engine->Queue().Count(), 0U);
  EXPECT_LT(engine->Drains * 10, kThreads * kPerThread) << engine->Drains << " drains";
}

}  // namespace
}  // namespace vx
