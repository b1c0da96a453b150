// Local dates and times as the install data carry them: a date-time value
// counts days since 30 December 1899 in its whole part and the time of day
// in its fraction, read as local time. Conversions to and from the file
// system's clock, the precision of DOS file times, and the text the user
// reads in a question.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// A local date and time, broken down.
struct TXLocalDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  bool operator==(const TXLocalDateTime&) const = default;
};

// Days from 30 December 1899 to the date (negative before it).
int64_t DaysSince1899(int year, int month, int day);

// The date-time value of a local date and time, and back (to the nearest
// millisecond). A negative value keeps its time of day in the fraction's
// magnitude, as the format defines: -1.25 is 29 December 1899, 06:00.
double EncodeDateTime(const TXLocalDateTime& at);
TXLocalDateTime DecodeDateTime(double dateTime);

// The local date and time of a moment of the system clock.
TXLocalDateTime LocalDateTimeOf(const timespec& moment);
// The moment of a local date and time (daylight saving time as the local
// zone has it on that day); nullopt when the zone cannot place it.
std::optional<timespec> MomentOf(const TXLocalDateTime& at);

// The value as a DOS file time holds it: whole seconds rounded down to an
// even number, no milliseconds.
TXLocalDateTime DosPrecision(TXLocalDateTime at);

// The date-time value as the user reads it in the language with that
// identifier (9 English, 26 Croatian): the short date, then, unless the time
// is midnight, a blank and the time with seconds. Formatted by ICU; an
// identifier ICU does not know (0 included) gives the forms of the process
// locale.
std::string DateTimeText(double dateTime, uint32_t lgID);

}  // namespace vx
