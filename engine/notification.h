// Notifications: reference-counted envelopes that own one aspect, with an
// optional name (matched by named registrations) and sender.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/object.h"
#include "engine/aspects.h"
#include "engine/interfaces.h"

namespace vx {

class AXNotification : public TXManagedObject, public virtual IXNotification {
  VX_CLASS(AXNotification, TXManagedObject)
 public:
  AXNotification(ConstructKey key, TXRefMode mode, std::unique_ptr<TXCustomAspect> aspect,
                 TObject* sender, std::string name)
      : TXManagedObject(key, mode),
        Name(std::move(name)),
        Sender(sender),
        Aspect(std::move(aspect)) {
    if (!Aspect) throw std::invalid_argument("a notification needs an aspect");
  }

  const std::string& GetName() const override { return Name; }
  TObject* GetSender() const override { return Sender; }
  TXCustomAspect& GetAspect() const override { return *Aspect; }
  AXNotification& GetObject() override { return *this; }
  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

  // The aspect as T; throws std::bad_cast when it is not a T.
  template <class T>
  T& AspectAs() const {
    return dynamic_cast<T&>(*Aspect);
  }

  const std::string Name;
  TObject* const Sender;  // not owned

 private:
  const std::unique_ptr<TXCustomAspect> Aspect;
};

// The notification interface that also answers its aspect typed.
template <class T>
class IXNotificationOf : public virtual IXNotification {
 public:
  virtual T& GetTypedAspect() const = 0;
};

template <class T>
class TXNotification : public AXNotification, public IXNotificationOf<T> {
  static_assert(std::is_base_of_v<TXCustomAspect, T>, "notifications carry aspects");
  VX_CLASS(TXNotification, AXNotification)
 public:
  TXNotification(ConstructKey key, TXRefMode mode, std::unique_ptr<T> aspect, TObject* sender,
                 std::string name)
      : AXNotification(key, mode, std::move(aspect), sender, std::move(name)) {}

  T& GetTypedAspect() const override { return static_cast<T&>(GetAspect()); }
};

// A notification for `aspect`. Notifications are counted with interlocked
// operations: a posted notification is released by the thread that delivers
// it while its sender may still hold a reference.
template <class T>
XRef<TXNotification<T>> MakeNotification(std::unique_ptr<T> aspect, TObject* sender = nullptr,
                                         std::string name = {}) {
  return XRef<TXNotification<T>>(
      New<TXNotification<T>>(rmAtomic, std::move(aspect), sender, std::move(name)).release());
}

// A notification for a new aspect of class T.
template <class T>
XRef<TXNotification<T>> MakeNotification(TObject* sender = nullptr, std::string name = {}) {
  return MakeNotification<T>(New<T>(), sender, std::move(name));
}

}  // namespace vx
