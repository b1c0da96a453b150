/*
 * Checks TXMessageLoop: messages, closures, timers and Synchronize calls share one queue drained
 * on the thread that runs the loop, with posting order kept across threads. Targets get a fresh
 * handle, and destroying one drops its queued messages. A quit request ends Run with its code but
 * stays queued when a wait stops on it. Exceptions from any dispatch go to the application error
 * handler, which defaults to standard error, and MessageLoop() finds the loop only while a
 * TXMessageLoopScope installs it.
 */
#include "host/message_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/application_errors.h"

namespace vx {
namespace {

class MessageLoopTest : public ::testing::Test {
 protected:
  // Each target appends "name:message/wParam" to Log, so tests compare the dispatch order as one
  // list; lParam is ignored.
  TXWindowHandle Target(const std::string& name) {
    return Loop.CreateTarget([this, name](uint32_t message, uintptr_t wParam, intptr_t) {
      Log.push_back(name + ":" + std::to_string(message) + "/" + std::to_string(wParam));
    });
  }
  TXMessageLoop Loop;
  std::vector<std::string> Log;
};

TEST_F(MessageLoopTest, MessagesAndClosuresRunInPostingOrder) {
  const TXWindowHandle a = Target("a");
  const TXWindowHandle b = Target("b");
  Loop.PostMessage(a, 1, 10);
  Loop.Queue([this] { Log.push_back("closure"); });
  Loop.PostMessage(b, 2);
  // A post from another thread joins the same queue; joining the thread first fixes its place as
  // last.
  std::thread([&] { Loop.PostMessage(a, 3); }).join();
  EXPECT_EQ(Loop.RunUntilIdle(), std::nullopt);
  EXPECT_EQ(Log, (std::vector<std::string>{"a:1/10", "closure", "b:2/0", "a:3/0"}));
}

TEST_F(MessageLoopTest, DestroyedTargetsTakeTheirMessagesAndRefuseNewOnes) {
  const TXWindowHandle a = Target("a");
  const TXWindowHandle b = Target("b");
  Loop.PostMessage(a, 1);
  Loop.PostMessage(b, 2);
  Loop.DestroyTarget(a);
  EXPECT_FALSE(Loop.PostMessage(a, 3));
  EXPECT_FALSE(Loop.PostMessage(0, 3));
  Loop.RunUntilIdle();
  EXPECT_EQ(Log, (std::vector<std::string>{"b:2/0"}));
  EXPECT_NE(Target("c"), a);  // handles are not reused
}

TEST_F(MessageLoopTest, RemovingDuplicatesKeepsOtherTargetsAndTheQuitRequest) {
  const TXWindowHandle a = Target("a");
  const TXWindowHandle b = Target("b");
  Loop.PostMessage(a, 5);
  Loop.PostMessage(b, 5);
  Loop.PostMessage(a, 6);
  Loop.PostMessage(a, 5);
  Loop.PostQuit(9);
  Loop.PostMessage(a, 5);  // behind the quit request: stays
  // Only the two a:5 messages ahead of the quit request go; b's 5, a's 6 and the a:5 behind the
  // quit stay.
  EXPECT_EQ(Loop.RemoveMessages(a, 5), 2);
  // RunUntilIdle still handles what follows the quit request and then reports its code, leaving
  // the queue empty.
  EXPECT_EQ(Loop.RunUntilIdle(), 9);
  EXPECT_EQ(Log, (std::vector<std::string>{"b:5/0", "a:6/0", "a:5/0"}));
  EXPECT_EQ(Loop.PendingCount(), 0U);
}

TEST_F(MessageLoopTest, SynchronizeRunsOnTheLoopThreadAndPassesErrorsBack) {
  Loop.Synchronize([this] { Log.push_back("inline"); });  // already on the UI thread
  std::thread::id ranOn;
  std::string error;
  std::thread worker([&] {
    Loop.Synchronize([&] { ranOn = std::this_thread::get_id(); });
    try {
      // A closure that throws on the loop thread has its exception carried back and rethrown in
      // the waiting worker.
      Loop.Synchronize([] { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    Loop.PostQuit(0);
  });
  // Run must be active on this thread for the worker's Synchronize calls to return; the worker
  // posts the quit only after both have finished.
  EXPECT_EQ(Loop.Run(), 0);
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(error, "refused");
  EXPECT_EQ(Log, (std::vector<std::string>{"inline"}));
}

TEST(MessageLoop, SynchronizeReturnsWithAnErrorWhenTheLoopEnds) {
  auto loop = std::make_unique<TXMessageLoop>();
  std::string error;
  std::thread worker([&] {
    try {
      loop->Synchronize([] {});
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  });
  // Wait until the call is queued, then end the loop without running it.
  while (loop->PendingCount() == 0) std::this_thread::yield();
  loop.reset();
  worker.join();
  EXPECT_EQ(error, "message loop ended");
}

// While the user-interface thread waits for a descriptor, messages posted
// before and during the wait are handled; the one that makes the descriptor
// readable ends the wait. A quit request stops the handling but is kept.
TEST_F(MessageLoopTest, WaitingForADescriptorKeepsTheLoopRunning) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const TXWindowHandle a = Target("a");
  const TXWindowHandle writer = Loop.CreateTarget([&](uint32_t, uintptr_t, intptr_t) {
    Log.push_back("writer");
    EXPECT_EQ(::write(pipe[1], "x", 1), 1);
  });
  Loop.PostMessage(a, 1);
  std::thread([&] { Loop.PostMessage(writer, 2); }).join();
  char byte = 0;
  ASSERT_EQ(::write(pipe[1], "x", 1), 1);
  WaitUntilReadable(pipe[0]);  // no loop installed: waits without handling
  EXPECT_TRUE(Log.empty());
  ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
  {
    TXMessageLoopScope scope(Loop);
    // With the loop installed, waiting handles a:1 and then the writer message, whose write makes
    // the pipe readable and ends the wait.
    WaitUntilReadable(pipe[0]);
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"a:1/0", "writer"}));
  ASSERT_EQ(::read(pipe[0], &byte, 1), 1);

  Log.clear();
  Loop.PostQuit(4);
  Loop.PostMessage(a, 3);
  std::thread late([&] { EXPECT_EQ(::write(pipe[1], "y", 1), 1); });
  // The quit request at the queue's front stops handling, so a:3 is not run, and the wait lasts
  // until the other thread writes.
  Loop.RunUntilReadable(pipe[0]);
  late.join();
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Loop.RunUntilIdle(), 4);
  ::close(pipe[0]);
  ::close(pipe[1]);
}

TEST_F(MessageLoopTest, TimersRunOnceWhenDueAndAfterWaitingMessages) {
  const TXWindowHandle a = Target("a");
  Loop.StartTimer(std::chrono::milliseconds(0), [this] { Log.push_back("timer"); });
  Loop.StartTimer(std::chrono::hours(1), [this] { Log.push_back("later"); });
  Loop.PostMessage(a, 1);
  // The zero-delay timer runs only after the waiting message, and the second pass shows it does
  // not repeat; the hour-long timer never fires.
  Loop.RunUntilIdle();
  Loop.RunUntilIdle();
  EXPECT_EQ(Log, (std::vector<std::string>{"a:1/0", "timer"}));
  // Run waits for a timer that is not yet due.
  Loop.StartTimer(std::chrono::milliseconds(5), [this] { Loop.PostQuit(4); });
  EXPECT_EQ(Loop.Run(), 4);
}

TEST_F(MessageLoopTest, ExceptionsAtTheDispatchAreReportedAndTheLoopGoesOn) {
  test::ApplicationErrorRecorder errors;
  const TXWindowHandle failing = Loop.CreateTarget([](uint32_t message, uintptr_t, intptr_t) {
    throw std::runtime_error("target " + std::to_string(message));
  });
  const TXWindowHandle fine = Target("fine");
  Loop.PostMessage(failing, 1);
  Loop.Queue([] { throw std::logic_error("closure"); });
  // A throw of something other than a std::exception is reported as "unknown exception".
  Loop.StartTimer(std::chrono::milliseconds(0), [] { throw 42; });
  Loop.PostMessage(fine, 2);
  Loop.PostQuit(7);
  EXPECT_EQ(Loop.Run(), 7);
  EXPECT_EQ(Log, (std::vector<std::string>{"fine:2/0"}));
  // The timer waits until no message is left; the quit request ended Run first.
  EXPECT_EQ(errors.Messages(), (std::vector<std::string>{"target 1", "closure"}));
  EXPECT_EQ(Loop.RunUntilIdle(), std::nullopt);
  EXPECT_EQ(errors.Messages(),
            (std::vector<std::string>{"target 1", "closure", "unknown exception"}));
  ASSERT_TRUE(LastApplicationError().has_value());
  EXPECT_EQ(LastApplicationError()->Message, "unknown exception");
}

TEST_F(MessageLoopTest, ApplicationErrorsGoToStandardErrorByDefaultAndWhenTheHandlerFails) {
  SetApplicationTitle("Setup");
  Loop.Queue([] { throw std::runtime_error("first"); });
  testing::internal::CaptureStderr();
  Loop.RunUntilIdle();
  // Without a handler the error goes to standard error as "title: message".
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: first\n");

  auto previous = SetApplicationErrorHandler(
      [](const TXApplicationError&) { throw std::runtime_error("dialog failed"); });
  Loop.Queue([] { throw std::runtime_error("second"); });
  Loop.Queue([this] { Log.push_back("after"); });
  testing::internal::CaptureStderr();
  Loop.RunUntilIdle();
  // A handler that throws gets its own line after the original error, and the next closure still
  // runs.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Setup: second\nthe application error handler failed: dialog failed\n");
  EXPECT_EQ(Log, (std::vector<std::string>{"after"}));
  SetApplicationErrorHandler(std::move(previous));
  SetApplicationTitle("");
}

TEST(MessageLoop, InstalledLoopIsScoped) {
  TXMessageLoop loop;
  {
    TXMessageLoopScope scope(loop);
    EXPECT_EQ(&MessageLoop(), &loop);
  }
  // Outside any scope there is no loop to return, and MessageLoop throws std::logic_error.
  EXPECT_THROW(MessageLoop(), std::logic_error);
}

}  // namespace
}  // namespace vx
