// TNxSmart<T>: a counted holder of one object, so that closures on several
// threads can share it and the last of them frees it.
#pragma once

#include <memory>
#include <utility>

#include "core/object.h"
#include "core/ref.h"

namespace vx {

// A counted holder of one object of class T, freed with the last reference.
template <class T>
class INxSmart : public virtual IXInterface {
 public:
  virtual T& Get() const = 0;
};

template <class T>
class TNxSmart : public TXManagedObject, public virtual INxSmart<T> {
  VX_CLASS(TNxSmart, TXManagedObject)
 public:
  TNxSmart(ConstructKey key, std::unique_ptr<T> object)
      : TXManagedObject(key, rmAtomic), object_(std::move(object)) {}

  T& Get() const override { return *object_; }
  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

 private:
  std::unique_ptr<T> object_;
};

// Holds a new T built from `args`.
template <class T, class... A>
XRef<INxSmart<T>> NxSmart(A&&... args) {
  auto holder = New<TNxSmart<T>>(std::make_unique<T>(std::forward<A>(args)...));
  return XRef<INxSmart<T>>(holder.release());
}

}  // namespace vx
