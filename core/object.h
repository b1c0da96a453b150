// The root classes: TObject (the platform object every class descends from),
// TXObject with its construction hook and monitor, TXInitializableObject and
// the reference-counted TXManagedObject.
#pragma once

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "core/class_builder.h"
#include "core/class_info.h"
#include "core/ref.h"

namespace vx {

// The platform object: a class descriptor and the construction hooks that
// New<T> runs once the C++ constructor has finished.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TXClass& StaticClass();
  virtual const TXClass& ClassType() const { return StaticClass(); }
  std::string_view ClassName() const { return ClassType().Name(); }
  bool InheritsFrom(const TXClass& cls) const { return ClassType().InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  // Runs after the C++ constructor, inside New<T>.
  virtual void AfterConstruction() {}
  // Runs when AfterConstruction threw, before the object is freed.
  virtual void ConstructionFailed() noexcept {}
};

// A re-entrant monitor owned by one object.
class XMonitor {
 public:
  void Lock() const { monitor_.lock(); }
  void Unlock() const { monitor_.unlock(); }
  // Lockable, so that std::lock_guard<const XMonitor> holds the monitor.
  void lock() const { monitor_.lock(); }
  void unlock() const { monitor_.unlock(); }

 private:
  mutable std::recursive_mutex monitor_;
};

class TXObject : public TObject, public XMonitor {
  VX_CLASS(TXObject, TObject)
 public:
  explicit TXObject(ConstructKey) {}

  // Called once by the construction path; answers the object.
  virtual TXObject* Initialize() { return this; }
  virtual bool IsValid() const { return true; }

  void AfterConstruction() override { Initialize(); }
};

class TXInitializableObject : public TXObject {
  VX_CLASS(TXInitializableObject, TXObject)
 public:
  // Runs once construction has completed.
  virtual void Initialized() {}
  void AfterConstruction() override {
    TXObject::AfterConstruction();
    Initialized();
  }
};

// Construction states of managed and persistent objects.
enum : uint8_t {
  kStateConstructed = 0,
  kStateConstructing = 1,
  kStateDestroying = 2,
  kStateAssigning = 4,  // an Assign is in progress
  kStateDataOnly = 8,   // a data-only Assign is in progress: names are not copied
};

// Raised when a counted object is destroyed while still referenced.
[[noreturn]] void RaiseDestructionError();

class TXManagedObject : public TXObject, public virtual IXInterface {
  VX_CLASS(TXManagedObject, TXObject)
 public:
  explicit TXManagedObject(ConstructKey key, TXRefMode mode = rmNone)
      : TXObject(key), refs_(mode) {}

  int32_t AddRef() override { return refs_.Increment(); }
  int32_t Release() override;
  TXRefMode RefMode() const { return refs_.Mode(); }
  int32_t RefCount() const { return refs_.Count(); }
  uint8_t State() const { return state_; }

  // Frees an object explicitly; refuses (and leaves the object alive) while a
  // counted object is still referenced.
  void Free();

  void AfterConstruction() override;
  void ConstructionFailed() noexcept override { state_ = kStateDestroying; }

 private:
  XRefCount refs_;
  uint8_t state_ = kStateConstructing;
};

// A counted object of class T (a managed class constructed with its counting
// mode), owned by the returned reference.
template <class T>
XRef<T> NewRef(TXRefMode mode = rmAtomic) {
  if (mode == rmNone) throw std::invalid_argument("NewRef needs a counting mode");
  return XRef<T>(New<T>(mode).release());
}

}  // namespace vx
