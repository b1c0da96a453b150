// XSet<E>: a set of enumeration members (or small numbers) as a bit mask, bit
// n standing for the member of ordinal n.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/enum_info.h"

namespace vx {

template <class E, std::size_t N = 64>
class XSet {
 public:
  using Element = E;
  static constexpr std::size_t kCapacity = N;

  XSet() = default;
  XSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }

  static XSet FromMask(uint64_t mask) {
    XSet s;
    for (std::size_t i = 0; i < N && i < 64; ++i) {
      if ((mask >> i) & 1U) s.bits_.set(i);
    }
    return s;
  }
  // The low 64 members as a mask.
  uint64_t Mask() const {
    uint64_t m = 0;
    for (std::size_t i = 0; i < N && i < 64; ++i) {
      if (bits_.test(i)) m |= uint64_t{1} << i;
    }
    return m;
  }

  bool Contains(E m) const { return InRange(m) && bits_.test(Index(m)); }
  XSet& Include(E m) {
    if (InRange(m)) bits_.set(Index(m));
    return *this;
  }
  XSet& Exclude(E m) {
    if (InRange(m)) bits_.reset(Index(m));
    return *this;
  }
  void Clear() { bits_.reset(); }
  bool Empty() const { return bits_.none(); }
  std::size_t Count() const { return bits_.count(); }

  friend XSet operator+(XSet a, const XSet& b) { return a.bits_ |= b.bits_, a; }
  friend XSet operator-(XSet a, const XSet& b) { return a.bits_ &= ~b.bits_, a; }
  friend XSet operator*(XSet a, const XSet& b) { return a.bits_ &= b.bits_, a; }
  friend bool operator==(const XSet&, const XSet&) = default;

  // "[a,b]" with the members' identifiers.
  std::string ToText() const
    requires DescribedEnum<E>
  {
    return SetToText(EnumTypeOf<E>(), Mask());
  }

 private:
  static std::size_t Index(E m) { return static_cast<std::size_t>(m); }
  static bool InRange(E m) {
    return static_cast<long long>(m) >= 0 && static_cast<std::size_t>(m) < N;
  }
  std::bitset<N> bits_;
};

}  // namespace vx
