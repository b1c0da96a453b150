// Fills the arguments of a language text ("Setup will install %s in the
// following folder."). Language files are outside input, so their texts are
// never handed to printf: this formatter understands only the conversions
// the texts use and copies everything else as it stands.
//
//   %s  an argument as text           %d  a signed decimal number
//   %u  an unsigned decimal number    %x  %X  hexadecimal, lower or upper case
//   %%  a percent sign
//
// A conversion may carry "-" (left-justify), "0" (pad with zeros), a width
// and a precision of at most two digits each ("%-8s", "%03d", "%.2d",
// "%.5s"). Each conversion takes the next argument; a missing argument gives
// empty text. Any other "%" sequence is copied literally and takes no
// argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vx {

// One argument: a text or a number.
class TXTextArg {
 public:
  TXTextArg(std::string_view text) : value_(std::string(text)) {}
  TXTextArg(const char* text) : value_(std::string(text)) {}
  TXTextArg(const std::string& text) : value_(text) {}
  template <class I>
  requires std::is_integral_v<I> &&(!std::is_same_v<I, bool>)TXTextArg(I number) {
    if constexpr (std::is_signed_v<I>) {
      value_ = static_cast<int64_t>(number);
    } else {
      value_ = static_cast<uint64_t>(number);
    }
  }

  const std::variant<std::string, int64_t, uint64_t>& Value() const { return value_; }

 private:
  std::variant<std::string, int64_t, uint64_t> value_;
};

std::string FormatLgText(std::string_view pattern, std::span<const TXTextArg> args);
inline std::string FormatLgText(std::string_view pattern, std::initializer_list<TXTextArg> args) {
  return FormatLgText(pattern, std::span<const TXTextArg>(args.begin(), args.size()));
}

}  // namespace vx
