/*
 * Checks TNxGuardian, which runs closures queued from other threads on the loop in order, runs
 * closures queued on the user-interface thread at once, and drops every closure once terminated;
 * also checks that an NxSmart holder frees its object with its last reference.
 */
#include "net/guardian.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/smart.h"
#include "tests/net/net_test_support.h"

namespace vx {
namespace {

using Strings = std::vector<std::string>;

class GuardianTest : public test::AsyncTest {
 protected:
  XRef<INxGuardian> Guardian = NewRef<TNxGuardian>();
  Strings Log;
};

TEST_F(GuardianTest, WorkerClosuresRunInOrderOnTheLoopAndTheUIThreadsAtOnce) {
  std::thread worker([&] {
    // Closures queued from the worker wait for the loop; when they run there IsUIThread is true,
    // so the log reads "first 1".
    Guardian->Queue([&] { Log.push_back("first " + std::to_string(Loop.IsUIThread())); });
    Guardian->Queue([&] { Log.push_back("second"); });
  });
  worker.join();
  Guardian->Queue([&] { Log.push_back("at once"); });  // ahead of the waiting ones
  EXPECT_EQ(Log, (Strings{"at once"}));
  Loop.RunUntilIdle();
  EXPECT_EQ(Log, (Strings{"at once", "first 1", "second"}));
}

TEST_F(GuardianTest, TerminatedGuardianDropsItsClosures) {
  std::thread([&] { Guardian->Queue([&] { Log.push_back("queued"); }); }).join();
  // The page goes: it terminates the guardian and lets go of it; the waiting
  // closure keeps the guardian alive but does nothing.
  Guardian->Terminate();
  // The waiting closure still holds the guardian after this reset, so RunUntilIdle runs it, but
  // the terminated guardian discards its body.
  Guardian.reset();
  Loop.RunUntilIdle();
  EXPECT_TRUE(Log.empty());

  auto terminated = NewRef<TNxGuardian>();
  terminated->Terminate();
  EXPECT_TRUE(terminated->IsTerminated());
  // Once terminated, even a closure queued on the user-interface thread is dropped instead of run
  // at once.
  terminated->Queue([&] { Log.push_back("on the UI thread"); });
  EXPECT_TRUE(Log.empty());
}

TEST(TNxSmart, FreesItsObjectWithTheLastReference) {
  std::weak_ptr<int> watch;
  auto make = [&] {
    auto tracked = std::make_shared<int>(7);
    watch = tracked;
    return NxSmart<std::shared_ptr<int>>(std::move(tracked));
  };
  XRef<INxSmart<std::shared_ptr<int>>> holder = make();
  auto copy = holder;
  holder.reset();
  EXPECT_EQ(*copy->Get(), 7);
  // The object outlived the first reset through the copy; only releasing this last holder expires
  // the weak pointer.
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace vx
