/*
 * Converts among broken-down local date-times, date-time values whose whole part counts days from
 * 30 December 1899 and whose fraction holds the time of day, system clock moments, and localized
 * text. Day counts go through CivilDays and its inverse, which work in 400-year eras starting in
 * March; the fraction is milliseconds of the day over kMsPerDay. For text, the local fields are
 * treated as a UTC moment and formatted by ICU in UTC, so the shown values equal the stored ones.
 */
#include "host/date_time.h"

#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <memory>

namespace vx {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Days from 30 December 1899 to 1 January 1970.
constexpr int64_t kUnixEpochDays = 25569;

// Days from 1 March of year 0 of the proleptic Gregorian calendar (the
// usual civil-date algorithm).
int64_t CivilDays(int year, int month, int day) {
  // January and February count as months of the year before, so a leap day falls at the end of the
  // counted year.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too, so yoe stays in 0..399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // Day of the year from 1 March: March gives day-1, January gives (153*10+2)/5 = 306 plus day-1.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make one 400-year era.
  return era * 146097 + doe;
}

// The inverse of CivilDays.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes out the extra days at 4-, 100- and 400-year boundaries so doe maps to a year of the era
  // from 0 to 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Adds back the year borrowed for January and February in CivilDays.
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t MsOfDay(const TXLocalDateTime& at) {
  // 06:00 gives 21,600,000; the int64_t keeps the product wide.
  return ((at.Hour * 60 + at.Minute) * 60 + at.Second) * int64_t{1000} + at.Millisecond;
}

TXLocalDateTime FromDaysAndMs(int64_t days, int64_t ms) {
  TXLocalDateTime at;
  // `days` counts from 30 December 1899, so the CivilDays value of that date moves it onto
  // CivilDays' origin. `ms` is expected in 0 to kMsPerDay-1, as DecodeDateTime supplies it.
  CivilFromDays(days + CivilDays(1899, 12, 30), at.Year, at.Month, at.Day);
  at.Millisecond = static_cast<int>(ms % 1000);
  at.Second = static_cast<int>(ms / 1000 % 60);
  at.Minute = static_cast<int>(ms / 60'000 % 60);
  at.Hour = static_cast<int>(ms / 3'600'000);
  return at;
}

using Formatter = std::unique_ptr<UDateFormat, decltype(&udat_close)>;

// One ICU formatter of a date style or a time style in the locale. It works
// in UTC on a moment built from the local values, so it shows exactly those.
std::string Format(const char* locale, UDateFormatStyle time, UDateFormatStyle date, UDate at) {
  // The formatter's zone is UTC, so a moment built from local fields prints those same fields
  // without a zone shift.
  static constexpr UChar kUtc[] = u"UTC";
  UErrorCode status = U_ZERO_ERROR;
  // udat_open takes the time style before the date style; a null locale gives ICU's default
  // locale.
  const Formatter formatter(udat_open(time, date, locale, kUtc, -1, nullptr, 0, &status),
                            &udat_close);
  if (U_FAILURE(status)) return {};
  std::array<UChar, 128> text{};
  // If the text needs more than 128 units, ICU reports a buffer overflow, which is a failure, and
  // the result is an empty string.
  const int32_t length = udat_format(formatter.get(), at, text.data(),
                                     static_cast<int32_t>(text.size()), nullptr, &status);
  if (U_FAILURE(status)) return {};
  std::array<char, 512> utf8{};
  int32_t utf8Length = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, text.data(), length,
              &status);
  return U_FAILURE(status) ? std::string()
                           : std::string(utf8.data(), static_cast<size_t>(utf8Length));
}

}  // namespace

int64_t DaysSince1899(int year, int month, int day) {
  // 31 December 1899 gives 1; 29 December gives -1.
  return CivilDays(year, month, day) - CivilDays(1899, 12, 30);
}

double EncodeDateTime(const TXLocalDateTime& at) {
  const double days = static_cast<double>(DaysSince1899(at.Year, at.Month, at.Day));
  const double time = static_cast<double>(MsOfDay(at)) / kMsPerDay;
  // Before the base date the time is subtracted, so 29 December 1899 06:00 gives -1 - 0.25 =
  // -1.25.
  return days >= 0 ? days + time : days - time;
}

TXLocalDateTime DecodeDateTime(double dateTime) {
  // NaN and infinities give the default value, 30 December 1899 at midnight.
  if (!std::isfinite(dateTime)) return {};
  // Truncates toward zero, so -1.25 splits into day -1 and a 0.25 fraction (06:00).
  double whole = std::trunc(dateTime);
  int64_t ms = std::llround(std::fabs(dateTime - whole) * kMsPerDay);
  // A fraction within half a millisecond of 1, such as 0.9999999999, rounds to 86,400,000, which
  // becomes 00:00 of the next day away from zero.
  if (ms >= kMsPerDay) {  // rounded up to the next midnight
    ms -= kMsPerDay;
    whole += dateTime < 0 ? -1 : 1;
  }
  return FromDaysAndMs(static_cast<int64_t>(whole), ms);
}

TXLocalDateTime LocalDateTimeOf(const timespec& moment) {
  tm local{};
  ::localtime_r(&moment.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(moment.tv_nsec / 1'000'000)};
}

std::optional<timespec> MomentOf(const TXLocalDateTime& at) {
  tm local{};
  local.tm_year = at.Year - 1900;
  local.tm_mon = at.Month - 1;
  local.tm_mday = at.Day;
  local.tm_hour = at.Hour;
  local.tm_min = at.Minute;
  local.tm_sec = at.Second;
  // -1 lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  local.tm_wday = -1;  // mktime sets it when it succeeds; -1 may be a real moment
  // mktime also normalises fields that are out of range, so 32 January comes back as the moment of
  // 1 February.
  const time_t seconds = ::mktime(&local);
  if (local.tm_wday < 0) return std::nullopt;
  return timespec{seconds, static_cast<long>(at.Millisecond) * 1'000'000};
}

TXLocalDateTime DosPrecision(TXLocalDateTime at) {
  // 13:05:37.450 becomes 13:05:36.000.
  at.Second -= at.Second % 2;
  at.Millisecond = 0;
  return at;
}

std::string DateTimeText(double dateTime, uint32_t lgID) {
  const TXLocalDateTime at = DecodeDateTime(dateTime);
  const int64_t ms = MsOfDay(at);
  const UDate moment = static_cast<UDate>(
      (DaysSince1899(at.Year, at.Month, at.Day) - kUnixEpochDays) * kMsPerDay + ms);
  std::array<char, ULOC_FULLNAME_CAPACITY> name{};
  UErrorCode status = U_ZERO_ERROR;
  // Maps a Windows language identifier to an ICU locale name; a failure or an empty name falls
  // back to ICU's default locale.
  uloc_getLocaleForLCID(lgID, name.data(), static_cast<int32_t>(name.size()), &status);
  const char* locale = U_FAILURE(status) || name[0] == '\0' ? nullptr : name.data();
  std::string text = Format(locale, UDAT_NONE, UDAT_SHORT, moment);
  // The time is left off only when the decoded time is exactly 00:00:00.000.
  if (ms != 0) text += " " + Format(locale, UDAT_MEDIUM, UDAT_NONE, moment);
  return text;
}

}  // namespace vx
