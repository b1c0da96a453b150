// The registry values that registry-value items write: the item's Value
// text converted by its ValueType.
//
//   optrBoolean   REG_DWORD 0 or 1: empty is 0; a first letter "T"/"t" is 1,
//                 "F"/"f" is 0; any other text is 1 when it reads as a
//                 non-zero integer ("2"), else 0 ("yes")
//   optrString    REG_SZ, the text as it is
//   optrInteger   REG_DWORD, the text as a signed 32-bit integer (0 when it
//                 is not one)
//   optrFloat     REG_BINARY, an 8-byte IEEE double, little-endian: the
//                 integer before the first "." and the digits after it as
//                 the fraction ("-1.5"); a part that is not a number counts
//                 as 0
//   optrDate      REG_BINARY double: the text as an integer day number (days
//                 since 30 December 1899)
//   optrTime      REG_BINARY double: the text's digits as the fraction of a
//                 day after a decimal point ("25" is 0.25 day, 06:00)
//   optrDateTime  as optrFloat: whole days before the ".", the fraction of a
//                 day after it
//
// An integer is read from the text without surrounding blanks: decimal with
// an optional sign, or hexadecimal after "$" or "0x" (up to eight digits,
// taken as the 32-bit pattern, so "$FFFFFFFF" is -1). Numbers never depend
// on the process locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/registry.h"
#include "install/enums.h"

namespace vx {

TXRegValue RegValueFromText(TXUIRegValues type, std::string_view text);

// An 8-byte IEEE double as REG_BINARY, little-endian: how dates, times and
// floating-point numbers are written.
TXRegValue RegDoubleValue(double value);

// The integer a text reads as, by the rule above; 0 when it is not one.
int32_t RegIntegerFromText(std::string_view text);

}  // namespace vx
