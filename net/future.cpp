#include "net/future.h"

#include <exception>
#include <functional>
#include <utility>

#include "host/message_loop.h"
#include "net/worker_threads.h"

namespace vx {

namespace {

// Settles `promise` with the outcome of `future`.
void Forward(const XRef<INxFuture>& future, const XRef<INxPromise>& promise) {
  if (!future) {
    promise->SetError("the continuation gave no future");
    return;
  }
  future->OnSuccess([promise](const TNxValue& value) { promise->SetValue(value); });
  future->OnError([promise](const std::string& text) { promise->SetError(text); });
}

// Settles `promise` with the error of an exception raised by the code that
// should have settled it; when it is settled already, nobody waits for the
// error any more, so the exception is reported instead.
void SettleWithException(const XRef<INxPromise>& promise, const std::exception& error) {
  if (!promise->SetError(error.what())) HandleApplicationError(std::current_exception());
}

// Runs the handler of a future that has settled already. A synchronized
// future's handler goes through the user-interface thread's queue, behind
// what the worker queued before it settled (its progress), as it would have
// had it been attached in time; any other runs at once.
void RunSettled(bool synchronize, std::function<void()> handler) {
  if (synchronize) {
    MessageLoop().Queue(std::move(handler));
  } else {
    handler();
  }
}

}  // namespace

XRef<INxFuture> TNxFuture::Synchronized() {
  std::lock_guard lock(lock_);
  synchronizeHandlers_ = true;
  return Self();
}

XRef<INxFuture> TNxFuture::OnComplete(TNxCompleteHandler handler) {
  std::unique_lock lock(lock_);
  if (result_.IsPending()) {
    handlers_.complete = std::move(handler);
  } else if (handler) {
    const TNxFutureResult result = result_;
    const bool synchronize = synchronizeHandlers_;
    lock.unlock();
    RunSettled(synchronize, [handler = std::move(handler), result] { handler(result); });
  }
  return Self();
}

XRef<INxFuture> TNxFuture::OnSuccess(TNxSuccessHandler handler) {
  std::unique_lock lock(lock_);
  if (result_.IsPending()) {
    handlers_.success = std::move(handler);
  } else if (handler && result_.Value.HasValue()) {
    const TNxValue value = result_.Value.Value();
    const bool synchronize = synchronizeHandlers_;
    lock.unlock();
    RunSettled(synchronize, [handler = std::move(handler), value] { handler(value); });
  }
  return Self();
}

XRef<INxFuture> TNxFuture::OnError(TNxErrorHandler handler) {
  std::unique_lock lock(lock_);
  if (result_.IsPending()) {
    handlers_.error = std::move(handler);
  } else if (handler && !result_.Value.HasValue()) {
    const std::string text = result_.Error.Value();
    const bool synchronize = synchronizeHandlers_;
    lock.unlock();
    RunSettled(synchronize, [handler = std::move(handler), text] { handler(text); });
  }
  return Self();
}

XRef<INxFuture> TNxFuture::Then_(TNxFutureFunc next) {
  XRef<INxPromise> promise = NewPromise();
  OnSuccess([promise, next = std::move(next)](const TNxValue& value) {
    try {
      Forward(next(value), promise);
    } catch (const std::exception& e) {
      SettleWithException(promise, e);
    }
  });
  OnError([promise](const std::string& text) { promise->SetError(text); });
  return promise;
}

XRef<INxFuture> TNxFuture::Then_(TNxPromiseProc next) {
  XRef<INxPromise> promise = NewPromise();
  OnSuccess([promise, next = std::move(next)](const TNxValue& value) {
    try {
      next(promise, value);
    } catch (const std::exception& e) {
      SettleWithException(promise, e);
    }
  });
  OnError([promise](const std::string& text) { promise->SetError(text); });
  return promise;
}

bool TNxFuture::SetResult(TNxFutureResult result) {
  if (result.IsPending()) throw EInvalidOperation("a future is settled with a value or an error");
  Handlers handlers;
  bool synchronize = false;
  {
    std::lock_guard lock(lock_);
    if (!result_.IsPending()) return false;
    result_ = std::move(result);
    handlers = std::exchange(handlers_, {});
    synchronize = synchronizeHandlers_;
  }
  // The result no longer changes once settled, so it is read without the lock.
  if (!synchronize) {
    Dispatch(std::move(handlers), result_);
    return true;
  }
  // The handlers are released on the user-interface thread too, where their
  // captures live; when the hand-off is dropped at shut-down they are
  // released here without running.
  NxSynchronize([&] {
    try {
      Dispatch(std::move(handlers), result_);
    } catch (...) {
      HandleApplicationError(std::current_exception());
    }
  });
  return true;
}

TNxFutureResult TNxFuture::Result() const {
  std::lock_guard lock(lock_);
  return result_;
}

void TNxFuture::Dispatch(Handlers handlers, const TNxFutureResult& result) {
  if (result.Value.HasValue()) {
    if (handlers.success) std::exchange(handlers.success, {})(result.Value.Value());
  } else if (handlers.error) {
    std::exchange(handlers.error, {})(result.Error.Value());
  }
  if (handlers.complete) std::exchange(handlers.complete, {})(result);
}

bool TNxPromise::SetValue(TNxValue value) {
  TNxFutureResult result;
  result.Value = std::move(value);
  return SetResult(std::move(result));
}

bool TNxPromise::SetError(std::string text) {
  TNxFutureResult result;
  result.Error = std::move(text);
  return SetResult(std::move(result));
}

XRef<INxPromise> NewPromise() {
  return NewRef<TNxPromise>();
}

XRef<INxFuture> NxFuture::Async(std::function<void(const XRef<INxPromise>&)> body) {
  XRef<INxPromise> promise = NewPromise();
  NxStartWorker([promise, body = std::move(body)] {
    try {
      body(promise);
    } catch (const std::exception& e) {
      SettleWithException(promise, e);
    }
  });
  return promise;
}

XRef<INxFuture> NxFuture::Async(std::function<XRef<INxFuture>()> body) {
  XRef<INxPromise> promise = NewPromise();
  NxStartWorker([promise, body = std::move(body)] {
    try {
      Forward(body(), promise);
    } catch (const std::exception& e) {
      SettleWithException(promise, e);
    }
  });
  return promise;
}

}  // namespace vx
