/*
 * Implements TNxValue's checked reads. Each accessor compares the stored kind before calling
 * std::get, so a mismatch raises EInvalidCast with a readable message rather than
 * std::bad_variant_access.
 */
#include "net/value.h"

#include <fmt/format.h>

namespace vx {

namespace {

const char* KindName(TNxValueKind kind) {
  switch (kind) {
    case vkEmpty:
      return "nothing";
    case vkObject:
      return "an object";
    case vkBytes:
      return "a byte string";
    case vkBoolean:
      return "a Boolean";
  }
  // Reached for a kind outside the four enumerators.
  return "an unknown kind";
}

}  // namespace

bool TNxValue::AsBoolean() const {
  if (Kind() != vkBoolean) RaiseWrongKind(vkBoolean);
  return std::get<bool>(data_);
}

const std::string& TNxValue::AsBytes() const {
  if (Kind() != vkBytes) RaiseWrongKind(vkBytes);
  return std::get<std::string>(data_);
}

std::shared_ptr<TObject> TNxValue::AsObject() const {
  if (Kind() != vkObject) RaiseWrongKind(vkObject);
  return std::get<std::shared_ptr<TObject>>(data_);
}

void TNxValue::RaiseWrongKind(TNxValueKind wanted) const {
  // For example: "Invalid typecast: the value holds nothing, not a Boolean".
  throw EInvalidCast(fmt::format("Invalid typecast: the value holds {}, not {}", KindName(Kind()),
                                 KindName(wanted)));
}

void TNxValue::RaiseWrongClass(std::string_view held) {
  throw EInvalidCast(fmt::format("Invalid typecast: the value holds an object of class {}", held));
}

}  // namespace vx
