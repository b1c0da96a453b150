// Reference counting for the objects the system shares by interface:
// IXInterface is the root of every interface, XRef<T> the intrusive smart
// pointer, XRefCount the counter with its three modes.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace vx {

// Counting modes, chosen when an object is constructed.
enum TXRefMode : uint8_t {
  rmNone = 0,    // not counted: the owner frees the object explicitly
  rmPlain = 1,   // counted without interlocking: the object stays on one thread
  rmAtomic = 2,  // counted with interlocked operations
};

// The root of every interface (IX..., INx...). Concrete classes inherit it
// virtually, so one object implementing several interfaces has one count.
class IXInterface {
 public:
  virtual ~IXInterface() = default;
  // Both answer the new count, or -1 for objects that are not counted.
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
};

// "Query an interface": the object's view as I, or null.
template <class I, class T>
I* QueryInterface(T* object) {
  return dynamic_cast<I*>(object);
}

// The count of a managed object. It is 1 while the object is being
// constructed, so that construction can hand out references without freeing
// the object, and drops by one when construction completes.
class XRefCount {
 public:
  explicit XRefCount(TXRefMode mode) : mode_(mode) {}

  TXRefMode Mode() const { return mode_; }
  int32_t Count() const { return count_.load(std::memory_order_acquire); }

  // -1 and no effect for rmNone; the new count otherwise.
  int32_t Increment();
  int32_t Decrement();
  // Drops the construction reference; never frees.
  void EndConstruction() { count_.fetch_sub(1, std::memory_order_acq_rel); }
  // Whether a counted object may be destroyed now (its count is 0).
  bool MayDestroy() const { return mode_ == rmNone || Count() == 0; }

 private:
  TXRefMode mode_;
  std::atomic<int32_t> count_{1};
};

// Intrusive smart pointer for counted objects and interfaces.
template <class T>
class XRef {
 public:
  XRef() = default;
  XRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  explicit XRef(T* p) : p_(p) { Acquire(); }
  XRef(const XRef& other) : p_(other.p_) { Acquire(); }
  XRef(XRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  XRef(const XRef<U>& other) : p_(other.get()) {  // NOLINT(google-explicit-constructor)
    Acquire();
  }
  ~XRef() { ReleaseRef(); }

  XRef& operator=(XRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  void reset(T* p = nullptr) { XRef(p).swap(*this); }
  void swap(XRef& other) noexcept { std::swap(p_, other.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const XRef& a, const XRef& b) { return a.p_ == b.p_; }

 private:
  void Acquire() {
    if (p_ != nullptr) static_cast<IXInterface*>(p_)->AddRef();
  }
  void ReleaseRef() {
    if (p_ != nullptr) static_cast<IXInterface*>(std::exchange(p_, nullptr))->Release();
  }
  T* p_ = nullptr;
};

}  // namespace vx
