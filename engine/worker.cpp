/*
 * Workers keep their name, terminated flag and error record under the object's monitor. They watch
 * their progress through a forwarder subscribed to every aspect, which SetProgress moves and the
 * destructor drops. Fail and Complete record the outcome through Terminate, which runs
 * OnTerminated, and then notify observers directly.
 */
#include "engine/worker.h"

#include <mutex>

namespace vx {

namespace {
using Guard = std::lock_guard<const XMonitor>;
}  // namespace

TXObject* TXCustomWorker::Initialize() {
  TXObservable::Initialize();
  // Null selects the shared empty progress, so GetProgress has an object to dereference.
  SetProgress(nullptr);
  return this;
}

TXCustomWorker::~TXCustomWorker() {
  if (progress_ != nullptr)
    progress_->Unsubscribe(TXMethod(this, &TXCustomWorker::ForwardProgress));
}

void TXCustomWorker::SetProgress(IXProgress* progress) {
  const TXMethod forwarder(this, &TXCustomWorker::ForwardProgress);
  if (progress_ != nullptr) progress_->Unsubscribe(forwarder);
  progress_ = progress != nullptr ? progress : &EmptyProgress();
  progress_->Subscribe(forwarder);
}

void TXCustomWorker::ForwardProgress(AXNotification& notification) {
  const XRef<IXNotification> held(&notification);
  if (Owner() != nullptr) {
    Owner()->Post(this, held);
  } else {
    Notify(notification);
  }
}

std::string TXCustomWorker::GetName() const {
  Guard guard(*this);
  return name_;
}

void TXCustomWorker::SetName(const std::string& name) {
  Guard guard(*this);
  name_ = name;
}

bool TXCustomWorker::GetTerminated() const {
  Guard guard(*this);
  return terminated_;
}

bool TXCustomWorker::GetSucceeded() const {
  Guard guard(*this);
  return terminated_ && error_.Code == kErrSuccess;
}

TXErrorData TXCustomWorker::GetError() const {
  Guard guard(*this);
  return error_;
}

void TXCustomWorker::Reset() {
  Guard guard(*this);
  terminated_ = false;
  error_ = TXErrorData{};
}

void TXCustomWorker::Terminate(const TXErrorData& error) {
  {
    Guard guard(*this);
    terminated_ = true;
    error_ = error;
  }
  // Runs after the monitor is released.
  OnTerminated();
}

void TXCustomWorker::Fail(const TXErrorData& error) {
  {
    // Checked and set under the monitor, so that two threads failing the
    // worker at once report once.
    Guard guard(*this);
    if (terminated_) return;
    terminated_ = true;
  }
  // terminated_ is already set here; Terminate sets it again along with the error.
  Terminate(error);
  auto result = MakeNotification<TXOperationTerminatedAspect>(this);
  result->GetTypedAspect().Message = GetName();
  result->GetTypedAspect().Error = GetError();
  // Sent through Notify, not the engine queue, so observers run on this thread before Fail
  // returns.
  Notify(*result);
  Notify(*MakeNotification<TXTaskTerminatedAspect>(this));
}

void TXCustomWorker::Complete() {
  TXErrorData success;
  success.Code = kErrSuccess;
  // Unlike Fail, no once-only check guards Complete.
  Terminate(success);
  Notify(*MakeNotification<TXTaskTerminatedAspect>(this));
}

}  // namespace vx
