// Futures and promises: a result or an error text handed from a worker to
// handlers, optionally run on the user-interface thread.
//
// A future settles once; later settlements are ignored. Each handler runs
// exactly once, whether it was attached before the future settled (it then
// runs with the dispatch) or after (it runs at once on the attaching
// thread). Attaching and settling exclude each other through the future's
// own lock; the handlers themselves run outside it.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "core/object.h"
#include "core/ref.h"
#include "net/nullable.h"
#include "net/value.h"

namespace vx {

// Pending while both parts are empty; settled with a value when Value is
// present, otherwise with an error when Error is.
struct TNxFutureResult {
  Nullable<TNxValue> Value;
  Nullable<std::string> Error;

  bool IsPending() const { return !Value.HasValue() && !Error.HasValue(); }
};

class INxFuture;
class INxPromise;

using TNxCompleteHandler = std::function<void(const TNxFutureResult&)>;
using TNxSuccessHandler = std::function<void(const TNxValue&)>;
using TNxErrorHandler = std::function<void(const std::string&)>;
// The continuations of Then_: a function giving the next future, or a
// procedure that settles the promise it is given.
using TNxFutureFunc = std::function<XRef<INxFuture>(const TNxValue&)>;
using TNxPromiseProc = std::function<void(const XRef<INxPromise>&, const TNxValue&)>;

class INxFuture : public virtual IXInterface {
 public:
  // Runs the handlers on the user-interface thread; a worker settling the
  // future waits until they have run.
  virtual XRef<INxFuture> Synchronized() = 0;
  virtual XRef<INxFuture> OnComplete(TNxCompleteHandler handler) = 0;
  // A success handler attached to a future settled with an error (or an
  // error handler to one settled with a value) is dropped.
  virtual XRef<INxFuture> OnSuccess(TNxSuccessHandler handler) = 0;
  virtual XRef<INxFuture> OnError(TNxErrorHandler handler) = 0;
  // A future settled like the one `next` gives for this one's value; this
  // one's error, or the message of an exception of `next`, settles it with
  // that error.
  virtual XRef<INxFuture> Then_(TNxFutureFunc next) = 0;
  // A promise that `next` settles from this one's value; errors as above.
  virtual XRef<INxFuture> Then_(TNxPromiseProc next) = 0;
};

class INxPromise : public virtual INxFuture {
 public:
  // Both answer whether this call settled the future (false when it was
  // settled before). A value holding nothing still counts as a value.
  virtual bool SetValue(TNxValue value) = 0;
  virtual bool SetError(std::string text) = 0;
};

class TNxFuture : public TXManagedObject, public virtual INxFuture {
  VX_CLASS(TNxFuture, TXManagedObject)
 public:
  explicit TNxFuture(ConstructKey key, TXRefMode mode = rmAtomic) : TXManagedObject(key, mode) {}

  XRef<INxFuture> Synchronized() override;
  XRef<INxFuture> OnComplete(TNxCompleteHandler handler) override;
  XRef<INxFuture> OnSuccess(TNxSuccessHandler handler) override;
  XRef<INxFuture> OnError(TNxErrorHandler handler) override;
  XRef<INxFuture> Then_(TNxFutureFunc next) override;
  XRef<INxFuture> Then_(TNxPromiseProc next) override;

  // Settles the future and dispatches the handlers attached so far: on the
  // user-interface thread when the future is synchronized (the caller waits,
  // and an exception of a handler goes to the application's error handler
  // there), otherwise on the calling thread (where an exception of a handler
  // reaches the caller). Answers false, doing nothing, when it was settled.
  bool SetResult(TNxFutureResult result);
  // A copy of the result; pending until settled.
  TNxFutureResult Result() const;

  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

 private:
  struct Handlers {
    TNxCompleteHandler complete;
    TNxSuccessHandler success;
    TNxErrorHandler error;
  };
  // Calls the handlers that fit the result, then releases them.
  static void Dispatch(Handlers handlers, const TNxFutureResult& result);
  XRef<INxFuture> Self() { return XRef<INxFuture>(this); }

  mutable std::mutex lock_;
  TNxFutureResult result_;
  Handlers handlers_;
  bool synchronizeHandlers_ = false;
};

// Every future of the program is created as a promise.
class TNxPromise : public TNxFuture, public virtual INxPromise {
  VX_CLASS(TNxPromise, TNxFuture)
 public:
  bool SetValue(TNxValue value) override;
  bool SetError(std::string text) override;
  int32_t AddRef() override { return TNxFuture::AddRef(); }
  int32_t Release() override { return TNxFuture::Release(); }
};

// A new pending promise.
XRef<INxPromise> NewPromise();

// Starts work on a new worker thread and answers its promise at once.
struct NxFuture {
  // `body` settles the promise. A standard exception it raises settles the
  // promise with the exception's message; any other ends the worker and is
  // reported through the application's error handler. So is an exception
  // raised after the promise was settled (by a handler that ran on the
  // worker), since the promise can no longer carry it.
  static XRef<INxFuture> Async(std::function<void(const XRef<INxPromise>&)> body);
  // `body` gives a future whose outcome settles the promise; a standard
  // exception it raises settles the promise with the exception's message.
  static XRef<INxFuture> Async(std::function<XRef<INxFuture>()> body);
};

}  // namespace vx
