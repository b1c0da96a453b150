// Name tables of enumerations and the text form of sets.
//
// An enumeration that takes part in reflection keeps its prefixed member names
// and one-byte storage, and publishes its names through a DescribeEnum
// overload found by argument-dependent lookup:
//
//   enum TXUIErrorOptions : uint8_t { eoIgnore, eoShow, eoAbort };
//   inline const TXEnumType& DescribeEnum(TXUIErrorOptions) {
//     static const TXEnumType t{"TXUIErrorOptions", {"eoIgnore", "eoShow", "eoAbort"}};
//     return t;
//   }
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vx {

class TXEnumType {
 public:
  TXEnumType(std::string_view name, std::initializer_list<std::string_view> members)
      : name_(name), members_(members) {}

  std::string_view Name() const { return name_; }
  int Count() const { return static_cast<int>(members_.size()); }
  // The member's identifier; empty for an ordinal outside the table.
  std::string_view NameOf(int64_t ordinal) const;
  // The ordinal of an identifier (compared ignoring case), nullopt if unknown.
  std::optional<int> ValueOf(std::string_view identifier) const;

 private:
  std::string_view name_;
  std::vector<std::string_view> members_;
};

// The table of Boolean: False, True.
const TXEnumType& BooleanType();

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
  { DescribeEnum(e) } -> std::same_as<const TXEnumType&>;
};

template <DescribedEnum E>
const TXEnumType& EnumTypeOf() {
  return DescribeEnum(E{});
}

template <DescribedEnum E>
std::string_view EnumName(E value) {
  return EnumTypeOf<E>().NameOf(static_cast<int64_t>(value));
}

// Set text: member identifiers in ordinal order, comma-separated without
// spaces, in square brackets; the empty set is "[]". Bit n of the mask stands
// for the member of ordinal n.
std::string SetToText(const TXEnumType& type, uint64_t mask);
// Parses the set text; surrounding brackets are optional and blanks around
// names are ignored. nullopt when a name is not a member.
std::optional<uint64_t> TextToSet(const TXEnumType& type, std::string_view text);

}  // namespace vx
