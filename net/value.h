// TNxValue: the tagged value futures carry. It holds nothing, an object, a
// byte string or a Boolean; reading it as another kind raises EInvalidCast.
//
// An object is held by shared ownership: a value passed from a worker to a
// handler keeps its object alive for as long as anybody still holds the
// value, and frees it with the last holder, even when no handler took it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "core/object.h"

namespace vx {

// Raised when a value is read as a kind it does not hold.
class EInvalidCast : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TNxValueKind : uint8_t { vkEmpty, vkObject, vkBytes, vkBoolean };

class TNxValue {
 public:
  TNxValue() = default;  // holds nothing
  explicit TNxValue(bool value) : data_(value) {}
  explicit TNxValue(std::string bytes) : data_(std::move(bytes)) {}
  template <class T>
  requires std::is_base_of_v<TObject, T>
  explicit TNxValue(std::shared_ptr<T> object)
      : data_(std::static_pointer_cast<TObject>(std::move(object))) {}
  // A text literal is a byte string, never a Boolean.
  explicit TNxValue(const char* bytes) : data_(std::string(bytes)) {}

  TNxValueKind Kind() const { return static_cast<TNxValueKind>(data_.index()); }
  bool IsEmpty() const { return Kind() == vkEmpty; }

  bool AsBoolean() const;
  const std::string& AsBytes() const;
  std::shared_ptr<TObject> AsObject() const;
  // The object as class T; raises EInvalidCast when it is of another class.
  template <class T>
  std::shared_ptr<T> AsObject() const {
    std::shared_ptr<TObject> object = AsObject();
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed && object) RaiseWrongClass(object->ClassName());
    return typed;
  }

 private:
  [[noreturn]] void RaiseWrongKind(TNxValueKind wanted) const;
  [[noreturn]] static void RaiseWrongClass(std::string_view held);

  // In the order of TNxValueKind.
  std::variant<std::monostate, std::shared_ptr<TObject>, std::string, bool> data_;
};

}  // namespace vx
