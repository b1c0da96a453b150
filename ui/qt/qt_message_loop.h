// The message loop of the windowed front-end: the host's message loop
// carried on Qt's event queue, so that the wizard's hidden windows, queued
// closures and timers run on the same thread and in the same turns as the
// widgets' events, also while a modal dialog runs its own event loop.
//
// The messages themselves wait in a portable loop (TXMessageLoop); adding
// one posts a single wake-up event to Qt's queue. Wake-ups coalesce: while
// one is on its way, further additions post nothing, and the wake-up
// handles everything that waits by then. Timers are armed as Qt timers for
// the earliest one due.
#pragma once

#include <memory>

#include "host/message_loop.h"

namespace vx {

class TXQtWaker;

class TXQtMessageLoop final : public IXMessageLoop {
 public:
  // Construct on the user-interface thread, after the QApplication.
  TXQtMessageLoop();
  ~TXQtMessageLoop() override;
  TXQtMessageLoop(const TXQtMessageLoop&) = delete;
  TXQtMessageLoop& operator=(const TXQtMessageLoop&) = delete;

  TXWindowHandle CreateTarget(TXWindowProc proc) override { return queue_.CreateTarget(proc); }
  void DestroyTarget(TXWindowHandle target) override { queue_.DestroyTarget(target); }
  bool PostMessage(TXWindowHandle target, uint32_t message, uintptr_t wParam = 0,
                   intptr_t lParam = 0) override {
    return queue_.PostMessage(target, message, wParam, lParam);
  }
  int RemoveMessages(TXWindowHandle target, uint32_t message) override {
    return queue_.RemoveMessages(target, message);
  }
  void PostQuit(int exitCode) override { queue_.PostQuit(exitCode); }
  void Queue(std::function<void()> closure) override { queue_.Queue(std::move(closure)); }
  void Synchronize(const std::function<void()>& closure) override { queue_.Synchronize(closure); }
  void StartTimer(std::chrono::milliseconds delay, std::function<void()> closure) override {
    queue_.StartTimer(delay, std::move(closure));
  }
  bool IsUIThread() const override { return queue_.IsUIThread(); }
  // Runs Qt's event loop until a quit message arrives; answers its code.
  int Run() override;
  // Runs a nested Qt event loop until `fd` is readable. A quit message met
  // meanwhile is kept for Run, and no further message is handled until the
  // wait ends (widgets still paint).
  void RunUntilReadable(int fd) override;

 private:
  friend class TXQtWaker;
  // On the user-interface thread: handles what waits, then arms the timer
  // of the earliest timer still to come.
  void HandleWaiting();

  TXMessageLoop queue_;
  std::unique_ptr<TXQtWaker> waker_;
  std::optional<int> quit_;  // a quit message taken, not yet acted on
  int nested_ = 0;           // RunUntilReadable depth
};

}  // namespace vx
