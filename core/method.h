// TXMethod: a method pointer as a comparable value.
//
// It holds the target object, the identity of the member function and an
// invoker. Two method pointers are the same when both the code and the object
// are the same, which is what observer registries need to find and remove a
// subscription; Object() lets a registry drop every method of one object.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace vx {

class TObject;

class TXMethod {
 public:
  TXMethod() = default;

  // A method `void T::Fn(A&)` of `object`, where A descends from TObject.
  template <class T, class A>
  TXMethod(T* object, void (T::*fn)(A&)) : target_(object), class_(&typeid(T)) {
    using Fn = void (T::*)(A&);
    static_assert(sizeof(Fn) <= kCodeSize, "member function pointer too large");
    if constexpr (std::is_polymorphic_v<T>) {
      identity_ = dynamic_cast<const void*>(object);
    } else {
      identity_ = object;
    }
    std::memcpy(code_.data(), &fn, sizeof(Fn));
    invoke_ = [](void* target, const std::byte* code, TObject& arg) {
      Fn f;
      std::memcpy(&f, code, sizeof(Fn));
      A& typed = static_cast<A&>(arg);
      (static_cast<T*>(target)->*f)(typed);
    };
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  void operator()(TObject& arg) const {
    assert(invoke_ != nullptr);
    invoke_(target_, code_.data(), arg);
  }

  // The most derived address of the target object: the same for every base
  // class view of one object.
  const void* Object() const { return identity_; }
  bool SameCode(const TXMethod& other) const {
    return class_ != nullptr && other.class_ != nullptr && *class_ == *other.class_ &&
           code_ == other.code_;
  }
  // Same method: the same code and the same object.
  friend bool operator==(const TXMethod& a, const TXMethod& b) {
    return a.identity_ == b.identity_ && a.SameCode(b);
  }

 private:
  static constexpr std::size_t kCodeSize = 2 * sizeof(void*);

  void* target_ = nullptr;
  const void* identity_ = nullptr;
  const std::type_info* class_ = nullptr;
  std::array<std::byte, kCodeSize> code_{};
  void (*invoke_)(void*, const std::byte*, TObject&) = nullptr;
};

}  // namespace vx
