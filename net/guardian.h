// The guardian of a page: closures that workers hand to the user-interface
// thread through it run only while the page has not terminated it, so that
// results arriving while the page goes away touch nothing freed.
#pragma once

#include <atomic>
#include <functional>

#include "core/object.h"
#include "core/ref.h"

namespace vx {

class INxGuardian : public virtual IXInterface {
 public:
  virtual bool IsTerminated() const = 0;
  // Once terminated, a guardian stays terminated.
  virtual void Terminate() = 0;
  // Hands `proc` to the user-interface thread's message loop (on that thread
  // itself it runs at once). It runs only if the guardian is not terminated
  // by then. Any thread.
  virtual void Queue(std::function<void()> proc) = 0;
};

class TNxGuardian : public TXManagedObject, public virtual INxGuardian {
  VX_CLASS(TNxGuardian, TXManagedObject)
 public:
  explicit TNxGuardian(ConstructKey key, TXRefMode mode = rmAtomic) : TXManagedObject(key, mode) {}

  bool IsTerminated() const override { return terminated_.load(std::memory_order_acquire); }
  void Terminate() override { terminated_.store(true, std::memory_order_release); }
  void Queue(std::function<void()> proc) override;

  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

 private:
  std::atomic<bool> terminated_{false};
};

}  // namespace vx
