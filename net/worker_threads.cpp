#include "net/worker_threads.h"

#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/error.h"
#include "host/message_loop.h"

namespace vx {

namespace {

// One worker's wait for the user-interface thread.
struct HandOff {
  enum State { kWaiting, kRunning, kRan, kDropped };

  std::mutex mutex;
  std::condition_variable settled;
  State state = kWaiting;
  std::exception_ptr error;

  // Answers whether the closure may run now; a dropped hand-off never runs.
  bool Begin() {
    std::lock_guard lock(mutex);
    if (state != kWaiting) return false;
    state = kRunning;
    return true;
  }
  void End(State final, std::exception_ptr e = nullptr) {
    {
      std::lock_guard lock(mutex);
      if (final == kDropped && state != kWaiting) return;  // running or done
      state = final;
      error = std::move(e);
    }
    settled.notify_all();
  }
  // Waits for the end and answers whether the closure ran.
  bool Wait() {
    std::exception_ptr e;
    {
      std::unique_lock lock(mutex);
      settled.wait(lock, [this] { return state == kRan || state == kDropped; });
      if (state == kDropped) return false;
      e = std::move(error);
    }
    if (e) std::rethrow_exception(e);
    return true;
  }
};

// What the loop holds for a hand-off: runs the closure once, or drops the
// hand-off when the loop frees it unrun.
class Ticket {
 public:
  Ticket(std::shared_ptr<HandOff> handOff, const std::function<void()>* closure)
      : handOff_(std::move(handOff)), closure_(closure) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() { handOff_->End(HandOff::kDropped); }

  void Run() {
    // A dropped hand-off's waiter has returned: its closure is gone.
    if (!handOff_->Begin()) return;
    std::exception_ptr error;
    try {
      (*closure_)();
    } catch (...) {
      error = std::current_exception();
    }
    handOff_->End(HandOff::kRan, std::move(error));
  }

 private:
  std::shared_ptr<HandOff> handOff_;
  const std::function<void()>* closure_;
};

class Workers {
 public:
  void Start(std::function<void()> body) {
    std::list<std::thread> done;
    {
      std::lock_guard lock(mutex_);
      done = TakeFinished();
      auto it = threads_.emplace(threads_.end());
      try {
        *it = std::thread([this, it, body = std::move(body)]() mutable {
          Run(std::move(body));
          Finished(it);
        });
      } catch (...) {
        threads_.erase(it);
        throw;
      }
    }
    JoinAll(done);
  }

  bool Synchronize(const std::function<void()>& closure) {
    IXMessageLoop& loop = MessageLoop();
    if (loop.IsUIThread()) {
      closure();
      return true;
    }
    auto handOff = std::make_shared<HandOff>();
    {
      std::lock_guard lock(mutex_);
      if (joining_ > 0) return false;
      waiting_.insert(handOff);
    }
    loop.Queue([ticket = std::make_shared<Ticket>(handOff, &closure)] { ticket->Run(); });
    struct Leave {
      Workers* self;
      const std::shared_ptr<HandOff>& handOff;
      ~Leave() {
        std::lock_guard lock(self->mutex_);
        self->waiting_.erase(handOff);
      }
    } leave{this, handOff};
    return handOff->Wait();
  }

  void JoinEvery() {
    std::unique_lock lock(mutex_);
    for (const std::thread& t : threads_) {
      if (t.get_id() == std::this_thread::get_id())
        throw EInvalidOperation("a worker thread cannot join the workers");
    }
    ++joining_;
    for (const auto& handOff : waiting_) handOff->End(HandOff::kDropped);
    while (!threads_.empty()) {
      changed_.wait(lock, [this] { return !finished_.empty(); });
      std::list<std::thread> done = TakeFinished();
      lock.unlock();
      JoinAll(done);
      lock.lock();
    }
    --joining_;
  }

  size_t Count() {
    std::lock_guard lock(mutex_);
    return threads_.size();
  }

 private:
  using ThreadIt = std::list<std::thread>::iterator;

  static void Run(std::function<void()> body) {
    try {
      body();
    } catch (...) {
      HandleApplicationError(std::current_exception());
    }
    // The body's captures are released here, on the worker, before the
    // worker counts as finished.
  }

  void Finished(ThreadIt it) {
    std::lock_guard lock(mutex_);
    finished_.push_back(it);
    changed_.notify_all();
  }

  // Moves the finished threads out of the list; called with the lock held.
  std::list<std::thread> TakeFinished() {
    std::list<std::thread> done;
    for (ThreadIt it : finished_) done.splice(done.end(), threads_, it);
    finished_.clear();
    return done;
  }

  // Joins outside the lock: a finished thread may still be returning.
  static void JoinAll(std::list<std::thread>& done) {
    for (std::thread& t : done) t.join();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<std::thread> threads_;
  std::vector<ThreadIt> finished_;
  std::unordered_set<std::shared_ptr<HandOff>> waiting_;
  int joining_ = 0;
};

// Never destroyed: a worker still running when the process exits must not
// meet a destroyed registry. Shut-down joins them with NxJoinWorkers.
Workers& TheWorkers() {
  static Workers* const workers = new Workers;
  return *workers;
}

}  // namespace

void NxStartWorker(std::function<void()> body) {
  TheWorkers().Start(std::move(body));
}

bool NxSynchronize(const std::function<void()>& closure) {
  return TheWorkers().Synchronize(closure);
}

void NxJoinWorkers() {
  TheWorkers().JoinEvery();
}

size_t NxWorkerCount() {
  return TheWorkers().Count();
}

}  // namespace vx
