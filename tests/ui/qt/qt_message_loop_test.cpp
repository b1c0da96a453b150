// The host's message loop on Qt's event queue: messages and closures from
// any thread in posting order, run-and-wait, timers, quit, and the nested
// loops of a modal dialog and of a wait for a file descriptor.
#include "ui/qt/qt_message_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

#include "qt_test_support.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

TEST(QtMessageLoop, HandsOnMessagesAndClosuresOfEveryThreadInOrder) {
  TXQtMessageLoop loop;
  std::vector<intptr_t> seen;
  const TXWindowHandle target =
      loop.CreateTarget([&seen](uint32_t message, uintptr_t, intptr_t value) {
        EXPECT_EQ(message, kMsgApp + 1);
        seen.push_back(value);
      });
  std::thread worker([&] {
    for (intptr_t i = 0; i < 500; ++i) loop.PostMessage(target, kMsgApp + 1, 0, i);
    int answer = 0;
    // Runs on the user-interface thread while this one waits.
    loop.Synchronize([&] {
      EXPECT_TRUE(loop.IsUIThread());
      answer = static_cast<int>(seen.size());
    });
    EXPECT_EQ(answer, 500) << "the closure ran after the messages posted before it";
    loop.Queue([&loop] { loop.PostQuit(7); });
  });
  EXPECT_EQ(loop.Run(), 7);
  worker.join();
  ASSERT_EQ(seen.size(), 500u);
  for (intptr_t i = 0; i < 500; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
  loop.DestroyTarget(target);
}

TEST(QtMessageLoop, RemovesWaitingCopiesOfAMessage) {
  TXQtMessageLoop loop;
  int handled = 0;
  const TXWindowHandle target =
      loop.CreateTarget([&](uint32_t, uintptr_t, intptr_t) { ++handled; });
  for (int i = 0; i < 3; ++i) loop.PostMessage(target, kMsgApp);
  EXPECT_EQ(loop.RemoveMessages(target, kMsgApp), 3);
  loop.PostMessage(target, kMsgApp);
  loop.PostQuit(0);
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(handled, 1);
}

TEST(QtMessageLoop, RunsTimersWhenTheyAreDue) {
  TXQtMessageLoop loop;
  std::vector<int> order;
  loop.StartTimer(40ms, [&] {
    order.push_back(40);
    loop.PostQuit(0);
  });
  loop.StartTimer(5ms, [&] { order.push_back(5); });
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(order, (std::vector<int>{5, 40}));
}

TEST(QtMessageLoop, GoesOnWhileAModalDialogRuns) {
  // A question shown on the user-interface thread runs its own event loop;
  // the progress a worker posts meanwhile still arrives.
  TXQtMessageLoop loop;
  std::atomic<int> handled = 0;
  loop.Queue([&] {
    QDialog dialog;
    std::thread worker([&] {
      for (int i = 0; i < 10; ++i) loop.Queue([&] { ++handled; });
      loop.Queue([&dialog] { dialog.accept(); });
    });
    dialog.exec();
    worker.join();
    loop.PostQuit(3);
  });
  EXPECT_EQ(loop.Run(), 3);
  EXPECT_EQ(handled, 10);
}

TEST(QtMessageLoop, KeepsAQuitMetWhileWaitingForADescriptor) {
  TXQtMessageLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  bool afterQuit = false;
  bool waited = false;
  loop.Queue([&] {
    std::thread writer([&] {
      loop.PostQuit(5);
      loop.Queue([&] { afterQuit = true; });
      std::this_thread::sleep_for(20ms);
      ASSERT_EQ(::write(fds[1], "x", 1), 1);
    });
    loop.RunUntilReadable(fds[0]);
    waited = true;
    writer.join();
  });
  EXPECT_EQ(loop.Run(), 5);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(afterQuit) << "nothing after the quit runs";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vx
