// Workers: the contract of a unit of background work that others observe.
// A worker reports progress (forwarded from its IXProgress), its result with
// an error record, and a final task-terminated event.
#pragma once

#include <string>

#include "core/error.h"
#include "engine/notification.h"
#include "engine/observable.h"
#include "engine/progress.h"

namespace vx {

class IXWorker : public virtual IXObservable {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual bool GetTerminated() const = 0;
  // Terminated with the success record (code 1).
  virtual bool GetSucceeded() const = 0;
  virtual TXErrorData GetError() const = 0;
  virtual IXProgress& GetProgress() const = 0;
  virtual void Reset() = 0;
  // Ends the worker with `error`, once.
  virtual void Fail(const TXErrorData& error) = 0;
  virtual void Complete() = 0;
};

// The code of the success record.
inline constexpr int32_t kErrSuccess = 1;

class TXCustomWorker : public TXObservable, public virtual IXWorker {
  VX_CLASS(TXCustomWorker, TXObservable)
 public:
  ~TXCustomWorker() override;
  TXObject* Initialize() override;

  std::string GetName() const override;
  void SetName(const std::string& name) override;
  bool GetTerminated() const override;
  bool GetSucceeded() const override;
  TXErrorData GetError() const override;
  IXProgress& GetProgress() const override { return *progress_; }
  void Reset() override;
  void Fail(const TXErrorData& error) override;
  void Complete() override;
  int32_t AddRef() override { return TXObservable::AddRef(); }
  int32_t Release() override { return TXObservable::Release(); }

  // Reports to `progress` from now on; null returns to the empty progress.
  // The progress must outlive the worker or be replaced first.
  void SetProgress(IXProgress* progress);

 protected:
  // Runs once when the worker ends, before its observers hear of it.
  virtual void OnTerminated() {}

 private:
  // Passes each progress notification on to the worker's observers, through
  // the owner engine's queue when there is one.
  void ForwardProgress(AXNotification& notification);
  void Terminate(const TXErrorData& error);

  std::string name_;
  bool terminated_ = false;
  TXErrorData error_;
  IXProgress* progress_ = nullptr;
};

}  // namespace vx
