/*
 * Holds the process-wide installed loop, the application-error and title state, and the portable
 * TXMessageLoop. PostMessage, Queue, PostQuit and StartTimer add entries under mutex_ and call
 * Wake; Run, RunUntilReadable and RunUntilIdle call Take, which hands out the oldest queued entry
 * before any due timer, and Handle, which dispatches without the lock and passes exceptions to
 * HandleApplicationError. Synchronize builds on Queue, with a shared SyncCall through which the
 * waiting thread learns that the closure finished or failed. Targets map handles to shared
 * procedures, so a procedure still runs to its end when its target is destroyed during the call.
 */
#include "host/message_loop.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace vx {

namespace {

// Atomic so that any thread may read it; the acquire loads pair with the exchange in
// SetMessageLoop.
std::atomic<IXMessageLoop*> installedLoop{nullptr};

void BlockUntilReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // Retried only on EINTR; readiness, or any other failure, ends the wait.
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Function-local statics are built on first use, whatever the order of start-up.
std::mutex& TitleLock() {
  static std::mutex lock;
  return lock;
}
std::string& Title() {
  static std::string title;
  return title;
}

struct ApplicationErrors {
  std::mutex lock;
  TXApplicationErrorHandler handler;
  std::optional<TXApplicationError> last;
};

ApplicationErrors& TheApplicationErrors() {
  static ApplicationErrors errors;
  return errors;
}

// Rethrown only to read it: what() for a standard exception, a fixed text for anything else.
std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void WriteToStandardError(const TXApplicationError& error) {
  // With no title set the line reads "error: <message>".
  const std::string title = ApplicationTitle();
  std::cerr << (title.empty() ? std::string("error") : title) << ": " << error.Message << '\n';
}

// The rendezvous of one Synchronize call. When the loop goes away before the
// closure ran, the waiter is released with an error instead of hanging.
struct SyncCall {
  std::mutex mutex;
  std::condition_variable done;
  // The waiter tests this flag, not just the notification, so a spurious wake-up does not release
  // it early.
  bool finished = false;
  std::exception_ptr error;

  void Finish(std::exception_ptr e) {
    {
      std::lock_guard lock(mutex);
      finished = true;
      error = std::move(e);
    }
    done.notify_one();
  }
};

// Owned by the queued closure. When the loop drops the closure unrun, as its destructor does with
// the queue, the destructor still releases the waiter. The closure pointer stays valid because its
// owner waits in Synchronize until Finish.
struct SyncTicket {
  std::shared_ptr<SyncCall> call;
  const std::function<void()>* closure;
  bool ran = false;

  SyncTicket(std::shared_ptr<SyncCall> c, const std::function<void()>* f)
      : call(std::move(c)), closure(f) {}
  SyncTicket(const SyncTicket&) = delete;
  SyncTicket& operator=(const SyncTicket&) = delete;
  ~SyncTicket() {
    if (call && !ran) {
      // Built before the hand-over: after Finish only the waiter may touch
      // the exception.
      auto error = std::make_exception_ptr(std::runtime_error("message loop ended"));
      call->Finish(std::move(error));
    }
  }
  void operator()() {
    // Set first, so that the destructor never finishes the call a second time.
    ran = true;
    std::exception_ptr error;
    try {
      (*closure)();
    } catch (...) {
      error = std::current_exception();
    }
    call->Finish(std::move(error));
  }
};

}  // namespace

IXMessageLoop& MessageLoop() {
  IXMessageLoop* loop = installedLoop.load(std::memory_order_acquire);
  if (loop == nullptr) throw std::logic_error("no message loop is installed");
  return *loop;
}

IXMessageLoop* SetMessageLoop(IXMessageLoop* loop) {
  return installedLoop.exchange(loop, std::memory_order_acq_rel);
}

void WaitUntilReadable(int fd) {
  IXMessageLoop* loop = installedLoop.load(std::memory_order_acquire);
  // Only the installed loop's own user-interface thread keeps handling messages while it waits;
  // every other caller blocks.
  if (loop != nullptr && loop->IsUIThread()) {
    loop->RunUntilReadable(fd);
  } else {
    BlockUntilReadable(fd);
  }
}

TXApplicationErrorHandler SetApplicationErrorHandler(TXApplicationErrorHandler handler) {
  ApplicationErrors& errors = TheApplicationErrors();
  std::lock_guard lock(errors.lock);
  return std::exchange(errors.handler, std::move(handler));
}

void HandleApplicationError(std::exception_ptr error) {
  if (!error) return;
  TXApplicationError report{MessageOf(error), std::move(error)};
  TXApplicationErrorHandler handler;
  {
    ApplicationErrors& errors = TheApplicationErrors();
    std::lock_guard lock(errors.lock);
    // Recorded before the handler runs, so LastApplicationError shows it even when the handler
    // throws.
    errors.last = report;
    handler = errors.handler;
  }
  // The handler runs outside the lock: showing a dialog may take long and
  // may report again.
  try {
    if (handler) {
      handler(report);
    } else {
      WriteToStandardError(report);
    }
  } catch (...) {
    WriteToStandardError(report);
    std::cerr << "the application error handler failed: " << MessageOf(std::current_exception())
              << '\n';
  }
}

std::optional<TXApplicationError> LastApplicationError() {
  ApplicationErrors& errors = TheApplicationErrors();
  std::lock_guard lock(errors.lock);
  return errors.last;
}

std::string ApplicationTitle() {
  std::lock_guard lock(TitleLock());
  return Title();
}

void SetApplicationTitle(const std::string& title) {
  std::lock_guard lock(TitleLock());
  Title() = title;
}

// The constructing thread becomes the user-interface thread for IsUIThread.
TXMessageLoop::TXMessageLoop() : uiThread_(std::this_thread::get_id()) {}

TXMessageLoop::~TXMessageLoop() {
  // Closures may hold objects whose destructors post again; free them outside
  // the lock.
  std::deque<Entry> queue;
  std::vector<Timer> timers;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock; the entries are destroyed at the end of the destructor, after
    // the lock is released.
    queue.swap(queue_);
    timers.swap(timers_);
  }
}

TXWindowHandle TXMessageLoop::CreateTarget(TXWindowProc proc) {
  std::lock_guard lock(mutex_);
  // Handles start at 1 and only grow, so 0 stays "no target".
  const TXWindowHandle handle = nextTarget_++;
  targets_.emplace(handle, std::make_shared<TXWindowProc>(std::move(proc)));
  return handle;
}

void TXMessageLoop::DestroyTarget(TXWindowHandle target) {
  std::lock_guard lock(mutex_);
  targets_.erase(target);
  std::erase_if(queue_, [target](const Entry& e) { return e.target == target; });
}

// Posters notify while they hold the lock: a loop that is being destroyed
// then cannot free the condition variable under their feet.
void TXMessageLoop::Push(Entry entry) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(entry));
  Wake();
}

bool TXMessageLoop::PostMessage(TXWindowHandle target, uint32_t message, uintptr_t wParam,
                                intptr_t lParam) {
  std::lock_guard lock(mutex_);
  // Nothing is queued for target 0 or an unknown target.
  if (target == 0 || !targets_.contains(target)) return false;
  queue_.push_back(Entry{target, message, wParam, lParam, {}});
  Wake();
  return true;
}

int TXMessageLoop::RemoveMessages(TXWindowHandle target, uint32_t message) {
  std::lock_guard lock(mutex_);
  int removed = 0;
  std::optional<intptr_t> quitCode;
  // Compacts in place. Example for target A, message m: [A m, B, Quit 3, A m] drops the first A m,
  // keeps B, takes the quit out and stops matching, keeps the last A m, then appends the quit: [B,
  // A m, Quit 3], answer 1.
  auto out = queue_.begin();
  for (auto in = queue_.begin(); in != queue_.end(); ++in) {
    if (!quitCode && in->IsQuit()) {
      quitCode = in->lParam;
      continue;
    }
    if (!quitCode && in->target == target && in->message == message) {
      ++removed;
      continue;
    }
    if (out != in) *out = std::move(*in);
    ++out;
  }
  queue_.erase(out, queue_.end());
  if (quitCode) queue_.push_back(Entry{0, kMsgQuit, 0, *quitCode, {}});
  return removed;
}

void TXMessageLoop::PostQuit(int exitCode) {
  Push(Entry{0, kMsgQuit, 0, exitCode, {}});
}

void TXMessageLoop::Queue(std::function<void()> closure) {
  // An empty closure would look like a quit entry (target 0, no closure), so it is dropped.
  if (!closure) return;
  Push(Entry{0, 0, 0, 0, std::move(closure)});
}

void TXMessageLoop::Synchronize(const std::function<void()>& closure) {
  // On the user-interface thread a queued closure could never run while this thread waits for it.
  if (IsUIThread()) {
    closure();
    return;
  }
  auto call = std::make_shared<SyncCall>();
  // The ticket is held through a shared_ptr because std::function needs a copyable callable and
  // SyncTicket cannot be copied.
  Queue([ticket = std::make_shared<SyncTicket>(call, &closure)] { (*ticket)(); });
  std::exception_ptr error;
  {
    // The error is taken out under the lock, so that only this thread holds
    // it from here on.
    std::unique_lock lock(call->mutex);
    call->done.wait(lock, [&] { return call->finished; });
    error = std::move(call->error);
  }
  if (error) std::rethrow_exception(error);
}

void TXMessageLoop::StartTimer(std::chrono::milliseconds delay, std::function<void()> closure) {
  if (!closure) return;
  std::lock_guard lock(mutex_);
  // order breaks ties between equal due times, so such timers run in the order they were started.
  timers_.push_back(
      Timer{std::chrono::steady_clock::now() + delay, timerOrder_++, std::move(closure)});
  Wake();
}

void TXMessageLoop::Wake() {
  wake_.notify_one();
  // Every caller holds mutex_ here, which is why the wake handler must not call back into the
  // loop.
  if (wakeHandler_) wakeHandler_();
}

void TXMessageLoop::SetWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(handler);
}

std::optional<std::chrono::steady_clock::time_point> TXMessageLoop::NextTimerDue() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return std::min_element(timers_.begin(), timers_.end(),
                          [](const Timer& a, const Timer& b) { return a.due < b.due; })
      ->due;
}

// The lock is not used; it only shows that the caller must hold mutex_.
bool TXMessageLoop::TakeDueTimer(Lock& lock, Entry& entry) {
  (void)lock;
  if (timers_.empty()) return false;
  auto first = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // The earliest timer is not yet due, so none is.
  if (first->due > std::chrono::steady_clock::now()) return false;
  entry = Entry{0, 0, 0, 0, std::move(first->closure)};
  timers_.erase(first);
  return true;
}

bool TXMessageLoop::Take(Entry& entry, bool wait) {
  Lock lock(mutex_);
  for (;;) {
    // Posted messages first; timers run when nothing else waits.
    if (!queue_.empty()) {
      entry = std::move(queue_.front());
      queue_.pop_front();
      return true;
    }
    if (TakeDueTimer(lock, entry)) return true;
    if (!wait) return false;
    if (timers_.empty()) {
      // With no timers only Wake ends the wait; otherwise the earliest due time does too. Either
      // way the loop checks again.
      wake_.wait(lock);
    } else {
      auto next = std::min_element(timers_.begin(), timers_.end(),
                                   [](const Timer& a, const Timer& b) { return a.due < b.due; });
      wake_.wait_until(lock, next->due);
    }
  }
}

void TXMessageLoop::Handle(Entry& entry) {
  // An exception stops here, at the dispatch, so that one failing handler
  // does not end the loop (and with it the program).
  try {
    Dispatch(entry);
  } catch (...) {
    HandleApplicationError(std::current_exception());
  }
}

void TXMessageLoop::Dispatch(Entry& entry) {
  if (entry.closure) {
    entry.closure();
    return;
  }
  std::shared_ptr<TXWindowProc> proc;
  {
    std::lock_guard lock(mutex_);
    auto it = targets_.find(entry.target);
    // A message whose target was destroyed after posting is dropped.
    if (it == targets_.end()) return;
    // Copied out so that the procedure runs without the lock and survives a DestroyTarget from
    // inside it.
    proc = it->second;
  }
  (*proc)(entry.message, entry.wParam, entry.lParam);
}

int TXMessageLoop::Run() {
  Entry entry;
  for (;;) {
    // With wait set, Take returns only with an entry.
    Take(entry, true);
    if (entry.IsQuit()) return static_cast<int>(entry.lParam);
    Handle(entry);
  }
}

void TXMessageLoop::RunUntilReadable(int fd) {
  // A watcher thread wakes the loop once the descriptor is readable.
  auto ready = std::make_shared<std::atomic<bool>>(false);
  std::thread watcher([this, fd, ready] {
    BlockUntilReadable(fd);
    ready->store(true);
    // The empty closure wakes a Take blocked in the loop, so the flag is seen at once.
    Queue([] {});
  });
  Entry entry;
  while (!ready->load()) {
    Take(entry, true);
    if (entry.IsQuit()) {
      // Run ends on it, after the wait.
      std::lock_guard lock(mutex_);
      // Put at the front so that Run meets it next; the loop stops here and the join below waits
      // without handling more.
      queue_.push_front(std::move(entry));
      break;
    }
    Handle(entry);
  }
  watcher.join();
}

std::optional<int> TXMessageLoop::RunUntilIdle(const std::function<bool()>& stop) {
  Entry entry;
  // stop is asked before each entry, and Take without waiting answers false once nothing is due.
  while (!(stop && stop()) && Take(entry, false)) {
    if (entry.IsQuit()) return static_cast<int>(entry.lParam);
    Handle(entry);
  }
  return std::nullopt;
}

size_t TXMessageLoop::PendingCount() const {
  std::lock_guard lock(mutex_);
  // Timers are kept apart and not counted.
  return queue_.size();
}

}  // namespace vx
