// The user-interface thread's message loop.
//
// Engines and message-window components own hidden windows; here a hidden
// window is a message target registered with the loop: messages posted to it
// from any thread are handed to its procedure on the user-interface thread,
// in posting order. The loop also carries closures queued for that thread
// and a quit message that ends Run with an exit code.
//
// Front-ends install one loop at start-up (SetMessageLoop). TXMessageLoop is
// the portable implementation (a mutex and a condition variable); tests run
// it by hand with RunUntilIdle instead of waiting for time to pass.
//
// An exception that a target's procedure, a queued closure or a timer lets
// out does not end the loop: the loop catches it where it dispatched, hands
// it to HandleApplicationError and goes on with the next message.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vx {

// A message target ("hidden window"); 0 is no target. Handles are never
// reused, so a message posted to a destroyed target is simply dropped.
using TXWindowHandle = uint64_t;

// The private message range starts here.
inline constexpr uint32_t kMsgApp = 0x8000;
inline constexpr uint32_t kMsgQuit = 0x0012;

// The procedure of a message target: message, wParam, lParam.
using TXWindowProc = std::function<void(uint32_t, uintptr_t, intptr_t)>;

class IXMessageLoop {
 public:
  virtual ~IXMessageLoop() = default;

  // Registers a message target whose procedure runs on the user-interface
  // thread. Create and destroy targets on that thread.
  virtual TXWindowHandle CreateTarget(TXWindowProc proc) = 0;
  // Unregisters the target and drops the messages still waiting for it.
  virtual void DestroyTarget(TXWindowHandle target) = 0;

  // Posts a message to a target; any thread. False when the target does not
  // exist.
  virtual bool PostMessage(TXWindowHandle target, uint32_t message, uintptr_t wParam = 0,
                           intptr_t lParam = 0) = 0;
  // Removes the waiting copies of `message` for `target`, oldest first, and
  // answers how many were removed. A quit message met on the way is taken out
  // and posted again with its exit code, and the removal stops there, so a
  // quit request is never lost.
  virtual int RemoveMessages(TXWindowHandle target, uint32_t message) = 0;
  // Asks the loop to end with `exitCode` once the messages before it ran.
  virtual void PostQuit(int exitCode) = 0;

  // Queues a closure for the user-interface thread; any thread.
  virtual void Queue(std::function<void()> closure) = 0;
  // Runs a closure on the user-interface thread and waits for it; an
  // exception it raises is raised again in the caller. On the
  // user-interface thread itself the closure runs at once.
  virtual void Synchronize(const std::function<void()>& closure) = 0;
  // Runs a closure once on the user-interface thread after `delay`.
  virtual void StartTimer(std::chrono::milliseconds delay, std::function<void()> closure) = 0;

  virtual bool IsUIThread() const = 0;
  // Runs until a quit message arrives and answers its exit code.
  virtual int Run() = 0;
  // On the user-interface thread: handles messages, closures and timers
  // until the file descriptor `fd` becomes readable, so that the program
  // stays responsive while it waits for something outside the loop (a
  // started program to end). A quit request met meanwhile stays queued for
  // Run, and the wait goes on without handling more.
  virtual void RunUntilReadable(int fd) = 0;
};

// The installed loop. Throws std::logic_error when none is installed.
IXMessageLoop& MessageLoop();
// Installs `loop` (null uninstalls) and answers the previous one.
IXMessageLoop* SetMessageLoop(IXMessageLoop* loop);

// Waits until the file descriptor `fd` becomes readable: on the
// user-interface thread of the installed loop with the loop running
// (RunUntilReadable); on any other thread, or without a loop, blocking.
void WaitUntilReadable(int fd);

// The portable loop. The thread that constructs it is the user-interface
// thread.
class TXMessageLoop final : public IXMessageLoop {
 public:
  TXMessageLoop();
  ~TXMessageLoop() override;
  TXMessageLoop(const TXMessageLoop&) = delete;
  TXMessageLoop& operator=(const TXMessageLoop&) = delete;

  TXWindowHandle CreateTarget(TXWindowProc proc) override;
  void DestroyTarget(TXWindowHandle target) override;
  bool PostMessage(TXWindowHandle target, uint32_t message, uintptr_t wParam = 0,
                   intptr_t lParam = 0) override;
  int RemoveMessages(TXWindowHandle target, uint32_t message) override;
  void PostQuit(int exitCode) override;
  void Queue(std::function<void()> closure) override;
  void Synchronize(const std::function<void()>& closure) override;
  void StartTimer(std::chrono::milliseconds delay, std::function<void()> closure) override;
  bool IsUIThread() const override { return std::this_thread::get_id() == uiThread_; }
  int Run() override;
  void RunUntilReadable(int fd) override;

  // Handles every waiting message, queued closure and due timer, including
  // those they post in turn, until nothing is left; timers not yet due keep
  // waiting. Stops at a quit message and answers its exit code, and before
  // the next entry once `stop` (when given) answers true.
  std::optional<int> RunUntilIdle(const std::function<bool()>& stop = {});
  // Messages, closures and quit requests waiting (timers not counted).
  size_t PendingCount() const;
  // When the earliest timer is due, if one waits.
  std::optional<std::chrono::steady_clock::time_point> NextTimerDue() const;

  // Runs `handler` whenever a message, closure, quit request or timer is
  // added, on the adding thread and under the loop's lock: it must only
  // wake the thread that drives the loop (another event loop embedding this
  // one) and must not call back into the loop.
  void SetWakeHandler(std::function<void()> handler);

 private:
  struct Entry {
    TXWindowHandle target = 0;  // 0 with a closure: a queued closure; 0 without: quit
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::function<void()> closure;
    bool IsQuit() const { return target == 0 && !closure; }
  };
  struct Timer {
    std::chrono::steady_clock::time_point due;
    uint64_t order;
    std::function<void()> closure;
  };
  using Lock = std::unique_lock<std::mutex>;

  void Push(Entry entry);
  // Under the lock: wakes a waiting Run and calls the wake handler.
  void Wake();
  // Takes the next entry to handle: a due timer's closure or the oldest
  // message. With `wait`, blocks until one is there.
  bool Take(Entry& entry, bool wait);
  bool TakeDueTimer(Lock& lock, Entry& entry);
  // Dispatches the entry; an exception it raises goes to
  // HandleApplicationError.
  void Handle(Entry& entry);
  void Dispatch(Entry& entry);

  const std::thread::id uiThread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> queue_;
  std::vector<Timer> timers_;
  uint64_t timerOrder_ = 0;
  std::unordered_map<TXWindowHandle, std::shared_ptr<TXWindowProc>> targets_;
  TXWindowHandle nextTarget_ = 1;
  std::function<void()> wakeHandler_;
};

// An exception that reached the top of the user-interface thread's dispatch
// (or of a worker thread that has nobody else to report to).
struct TXApplicationError {
  std::string Message;  // what() of a standard exception, otherwise a fixed text
  std::exception_ptr Error;
};

// Reports application errors: the front-ends show the message dialog; the
// default writes the message to standard error. May run on any thread.
using TXApplicationErrorHandler = std::function<void(const TXApplicationError&)>;
// Installs the handler (an empty one restores the default); answers the
// previous one.
TXApplicationErrorHandler SetApplicationErrorHandler(TXApplicationErrorHandler handler);
// Records the exception as the last application error and reports it through
// the handler. Never throws: a handler that fails is written to standard
// error instead.
void HandleApplicationError(std::exception_ptr error);
// The error reported last, if any.
std::optional<TXApplicationError> LastApplicationError();

// The application's title, which hidden windows carry as their text.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// Installs a loop for the lifetime of the scope and restores the previous one.
class TXMessageLoopScope {
 public:
  explicit TXMessageLoopScope(IXMessageLoop& loop) : previous_(SetMessageLoop(&loop)) {}
  ~TXMessageLoopScope() { SetMessageLoop(previous_); }
  TXMessageLoopScope(const TXMessageLoopScope&) = delete;
  TXMessageLoopScope& operator=(const TXMessageLoopScope&) = delete;

 private:
  IXMessageLoop* previous_;
};

}  // namespace vx
