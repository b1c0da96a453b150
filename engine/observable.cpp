/*
 * Observables keep registrations in the list Initialize creates and dispatch through it at once in
 * Notify. Send and Post hand the notification to the owner engine's queue with this object as
 * target, or fall back to Notify when there is no owner. SetOwner keeps the engine's attachment in
 * step with owner_.
 */
#include "engine/observable.h"

namespace vx {

TXObservable::~TXObservable() {
  // Drops this object's queued messages and its attachment in a foreign owner.
  SetOwner(nullptr);
}

TXObject* TXObservable::Initialize() {
  // Every registry call dereferences observers_, so none may come before Initialize.
  observers_ = std::make_unique<TXObserverDataList>();
  return TXManagedObject::Initialize();
}

void TXObservable::Subscribe(const std::string& name, const TXClass& aspectClass,
                             const TXMethod& method) {
  observers_->Add(name, aspectClass, method);
}

void TXObservable::Subscribe(const TXClass& aspectClass, const TXMethod& method) {
  observers_->Add({}, aspectClass, method);
}

void TXObservable::Subscribe(const TXMethod& method) {
  // TObject's class passes the list's inheritance test for any aspect.
  observers_->Add({}, TObject::StaticClass(), method);
}

void TXObservable::Unsubscribe(const TXClass& aspectClass, const TXMethod& method) {
  observers_->Remove(aspectClass, method);
}

void TXObservable::Unsubscribe(const TXMethod& method) {
  observers_->RemoveMethod(method);
}

void TXObservable::UnsubscribeObject(const TObject* object) {
  // Casting to const void* yields the most-derived address, the form RemoveObject compares with
  // each method's object.
  if (object != nullptr) observers_->RemoveObject(dynamic_cast<const void*>(object));
}

void TXObservable::UnsubscribeObject(const IXInterface* object) {
  if (object != nullptr) observers_->RemoveObject(dynamic_cast<const void*>(object));
}

void TXObservable::Notify(IXNotification& notification) {
  observers_->Dispatch(notification);
}

void TXObservable::Send(const XRef<IXNotification>& notification) {
  if (owner_ != nullptr) {
    owner_->Send(this, notification);
  } else {
    Notify(*notification);
  }
}

void TXObservable::Post(const XRef<IXNotification>& notification) {
  if (owner_ != nullptr) {
    owner_->Post(this, notification);
  } else {
    Notify(*notification);
  }
}

void TXObservable::SetOwner(IXEngine* engine) {
  if (engine == owner_) return;
  // A self-owned engine was never attached, so it is not detached.
  if (owner_ != nullptr && !ownedBySelf_) {
    owner_->RemoveMessages(this);
    owner_->Detach(*this);
  }
  owner_ = engine;
  // Decided now, while the object is whole: the destructor must not look at
  // the engine part of an object that is being destroyed.
  ownedBySelf_ =
      engine != nullptr && dynamic_cast<const void*>(engine) == dynamic_cast<const void*>(this);
  if (owner_ != nullptr && !ownedBySelf_) owner_->Attach(*this);
}

}  // namespace vx
