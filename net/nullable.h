// Nullable<T>: a value that may be absent. A default record is empty;
// assigning a value fills it; reading an empty one raises.
#pragma once

#include <optional>
#include <utility>

#include "core/error.h"

namespace vx {

template <class T>
class Nullable {
 public:
  Nullable() = default;
  Nullable(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  Nullable& operator=(T value) {
    value_ = std::move(value);
    return *this;
  }

  bool HasValue() const { return value_.has_value(); }
  // Raises EInvalidOperation when the record is empty.
  const T& Value() const {
    if (!value_) throw EInvalidOperation("Invalid operation, Nullable type has no value");
    return *value_;
  }

 private:
  std::optional<T> value_;
};

}  // namespace vx
