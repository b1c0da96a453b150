/*
 * Looks up enumeration members by ordinal, or by name ignoring case. Converts sets between bit
 * masks and bracketed text, with bit n standing for ordinal n and ordinals of 64 and above left
 * out.
 */
#include "core/enum_info.h"

#include "core/strings.h"

namespace vx {

std::string_view TXEnumType::NameOf(int64_t ordinal) const {
  if (ordinal < 0 || ordinal >= Count()) return {};
  return members_[static_cast<size_t>(ordinal)];
}

std::optional<int> TXEnumType::ValueOf(std::string_view identifier) const {
  for (size_t i = 0; i < members_.size(); ++i) {
    if (SameText(members_[i], identifier)) return static_cast<int>(i);
  }
  return std::nullopt;
}

const TXEnumType& BooleanType() {
  static const TXEnumType type{"Boolean", {"False", "True"}};
  return type;
}

std::string SetToText(const TXEnumType& type, uint64_t mask) {
  std::string out = "[";
  bool first = true;
  // Bits above the table's size are ignored. For members a, b, c, mask 5 gives "[a,c]".
  for (int i = 0; i < type.Count() && i < 64; ++i) {
    if ((mask >> i) & 1U) {
      if (!first) out += ',';
      out += type.NameOf(i);
      first = false;
    }
  }
  out += ']';
  return out;
}

std::optional<uint64_t> TextToSet(const TXEnumType& type, std::string_view text) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '[') s.remove_prefix(1);
  if (!s.empty() && s.back() == ']') s.remove_suffix(1);
  uint64_t mask = 0;
  // Text " [ a , c ] " loses its brackets and yields mask 5; "[]" yields 0.
  while (!Trim(s).empty()) {
    const size_t comma = s.find(',');
    const std::string_view name = Trim(s.substr(0, comma));
    const auto value = type.ValueOf(name);
    // A member at ordinal 64 or more has no bit, and shifting by it would overflow.
    if (!value || *value >= 64) return std::nullopt;
    mask |= uint64_t{1} << *value;
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return mask;
}

}  // namespace vx
