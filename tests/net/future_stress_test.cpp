// Workers settle many futures while the user-interface thread attaches their
// handlers: every handler that fits the outcome runs exactly once, and the
// handlers of synchronized futures run on the user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "net/future.h"
#include "tests/net/net_test_support.h"

namespace vx {
namespace {

class FutureStress : public test::AsyncTest {};

TEST_F(FutureStress, HandlersAttachedWhileWorkersSettleRunExactlyOnce) {
  constexpr int kFutures = 10000;
  constexpr int kWorkers = 4;
  constexpr int kRunsPerFuture = 2;  // success or error, then complete
  auto synchronized = [](int i) { return i % 2 == 0; };
  auto succeeds = [](int i) { return i % 3 != 0; };

  std::vector<XRef<INxPromise>> promises;
  for (int i = 0; i < kFutures; ++i) {
    promises.push_back(NewPromise());
    if (synchronized(i)) promises.back()->Synchronized();
  }
  std::vector<std::atomic<int>> successes(kFutures), errors(kFutures), completions(kFutures);
  std::atomic<int> runs{0};
  std::atomic<int> offTheUIThread{0};
  auto ran = [&](int i) {
    if (synchronized(i) && !Loop.IsUIThread()) ++offTheUIThread;
    if (++runs == kFutures * kRunsPerFuture) Loop.PostQuit(0);
  };

  for (int w = 0; w < kWorkers; ++w) {
    NxStartWorker([&, w] {
      for (int i = w; i < kFutures; i += kWorkers) {
        auto& promise = promises[static_cast<size_t>(i)];
        succeeds(i) ? promise->SetValue(TNxValue(true)) : promise->SetError("failed");
      }
    });
  }

  bool quit = false;
  for (int i = 0; i < kFutures; ++i) {
    const auto n = static_cast<size_t>(i);
    promises[n]
        ->OnSuccess([&, i, n](const TNxValue&) {
          ++successes[n];
          ran(i);
        })
        ->OnError([&, i, n](const std::string&) {
          ++errors[n];
          ran(i);
        })
        ->OnComplete([&, i, n](const TNxFutureResult&) {
          ++completions[n];
          ran(i);
        });
    // Let the waiting workers on now and then, so that some futures settle
    // before their handlers are attached and some after.
    if (i % 64 == 0 && Loop.RunUntilIdle().has_value()) quit = true;
  }
  if (!quit) Loop.Run();
  NxJoinWorkers();

  for (int i = 0; i < kFutures; ++i) {
    const auto n = static_cast<size_t>(i);
    ASSERT_EQ(successes[n], succeeds(i) ? 1 : 0) << "future " << i;
    ASSERT_EQ(errors[n], succeeds(i) ? 0 : 1) << "future " << i;
    ASSERT_EQ(completions[n], 1) << "future " << i;
  }
  EXPECT_EQ(runs, kFutures * kRunsPerFuture);
  EXPECT_EQ(offTheUIThread, 0);
}

}  // namespace
}  // namespace vx
