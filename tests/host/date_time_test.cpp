/*
 * Checks the conversion between local date-times and a day count whose zero is 1899-12-30 at
 * midnight, with the time of day as the fraction, together with the even-second rounding and the
 * text form chosen by language.
 */
#include "host/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(DateTime, EncodesAndDecodesLocalDatesAsDaysSince1899) {
  const struct {
    TXLocalDateTime At;
    double Value;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{2025, 1, 10, 12, 0, 0, 0}, 45667.5},
      {{2000, 2, 29, 18, 0, 0, 0}, 36585.75},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // the time stays in the fraction's magnitude
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.At), c.Value) << c.Value;
    EXPECT_EQ(DecodeDateTime(c.Value), c.At) << c.Value;
  }
  const TXLocalDateTime withMs{2024, 7, 15, 13, 45, 33, 701};
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(withMs)), withMs);
  // 45667 is 2025-01-10 in this count (45667.5 above is its noon), so a value 1e-10 short of it
  // must decode to that midnight and not to the last millisecond of the day before.
  EXPECT_EQ(DecodeDateTime(45667.0 - 1e-10), (TXLocalDateTime{2025, 1, 10, 0, 0, 0, 0}))
      << "a value a hair before midnight rounds to it";
  // Milliseconds are dropped and the seconds go down to an even number: 33.701 becomes 32.000.
  EXPECT_EQ(DosPrecision(withMs), (TXLocalDateTime{2024, 7, 15, 13, 45, 32, 0}));
}

TEST(DateTime, TextShowsTheShortDateAndTheTimeUnlessMidnight) {
  const double noon = EncodeDateTime({2025, 1, 10, 14, 5, 9, 0});
  const std::string english = DateTimeText(noon, 9);
  // rfind at position 0 checks that the text starts with this; language 9 gives
  // month/day/two-digit year and a 12-hour clock, while 26 below gives a four-digit year and a
  // 24-hour clock.
  EXPECT_EQ(english.rfind("1/10/25 2:05:09", 0), 0U) << english;
  EXPECT_NE(english.find("PM"), std::string::npos) << english;
  EXPECT_EQ(DateTimeText(EncodeDateTime({2025, 1, 10, 0, 0, 0, 0}), 9), "1/10/25");
  const std::string croatian = DateTimeText(noon, 26);
  EXPECT_NE(croatian.find("2025"), std::string::npos) << croatian;
  EXPECT_NE(croatian.find("14:05:09"), std::string::npos) << croatian;
  EXPECT_FALSE(DateTimeText(noon, 0).empty()) << "an unknown language uses the process locale";
}

}  // namespace
}  // namespace vx
