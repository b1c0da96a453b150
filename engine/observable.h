// Observables: objects others may watch. An observable keeps the observer
// registry and delivers notifications at once (Notify) or through its owner
// engine's queue (Send, Post).
#pragma once

#include <memory>
#include <string>

#include "core/object.h"
#include "engine/interfaces.h"
#include "engine/observer_list.h"

namespace vx {

class TXObservable : public TXManagedObject, public virtual IXObservable {
  VX_CLASS(TXObservable, TXManagedObject)
 public:
  ~TXObservable() override;

  TXObject* Initialize() override;

  void Subscribe(const std::string& name, const TXClass& aspectClass,
                 const TXMethod& method) override;
  void Subscribe(const TXClass& aspectClass, const TXMethod& method) override;
  void Subscribe(const TXMethod& method) override;
  void Unsubscribe(const TXClass& aspectClass, const TXMethod& method) override;
  void Unsubscribe(const TXMethod& method) override;
  void UnsubscribeObject(const TObject* object) override;
  void UnsubscribeObject(const IXInterface* object) override;
  void Notify(IXNotification& notification) override;
  void Send(const XRef<IXNotification>& notification) override;
  void Post(const XRef<IXNotification>& notification) override;
  TComponent* GetContainer() const override { return nullptr; }

  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

  IXEngine* Owner() const { return owner_; }
  // Moving to another engine drops the messages queued for this object in
  // the old one. The object is attached to its owner (unless it owns
  // itself) until it moves on, is destroyed or the engine goes.
  virtual void SetOwner(IXEngine* engine);
  TXObserverDataList& Observers() const { return *observers_; }

 protected:
  // Whether the owner is this object itself (an engine).
  bool OwnedBySelf() const { return ownedBySelf_; }

 private:
  friend class TXCustomEngine;
  // Called by the owner engine while it is destroyed: forgets it without
  // reaching back into it.
  void OwnerDestroyed() { owner_ = nullptr; }

  IXEngine* owner_ = nullptr;
  bool ownedBySelf_ = false;
  std::unique_ptr<TXObserverDataList> observers_;
};

// An observable that belongs to a component.
class TXContainedObservable : public TXObservable {
  VX_CLASS(TXContainedObservable, TXObservable)
 public:
  TXContainedObservable(ConstructKey key, TComponent* container)
      : TXObservable(key), container_(container) {}
  TComponent* GetContainer() const override { return container_; }

 private:
  TComponent* container_;
};

// The same for a control of class TControl.
template <class TControl>
class TXContainedObservableOf : public TXContainedObservable {
  VX_CLASS(TXContainedObservableOf, TXContainedObservable)
 public:
  TXContainedObservableOf(ConstructKey key, TControl* control)
      : TXContainedObservable(key, control) {}
  TControl* Control() const { return static_cast<TControl*>(GetContainer()); }
};

}  // namespace vx
