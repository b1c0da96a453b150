/*
 * Checks the text helpers of core/strings.h: ASCII-only case folding and comparison, trimming,
 * whole-string number parsing that rejects trailing characters, overflow and a comma separator,
 * float formatting that stays short and ignores the C locale, and UTF-8/UTF-16 conversion that
 * puts U+FFFD in place of ill-formed input. Each test calls the helpers directly on literal
 * inputs. The float test changes LC_NUMERIC for the whole process and puts the saved value back at
 * its end.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <clocale>

namespace vx {
namespace {

TEST(Strings, SameTextAndCompareText) {
  EXPECT_TRUE(SameText("Words", "WORDS"));
  EXPECT_FALSE(SameText("Words", "Word"));
  EXPECT_FALSE(SameText("É", "é"));  // only ASCII letters fold
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  // After folding, 'b' is greater than 'a', although in raw bytes 'B' (0x42) is below 'a' (0x61);
  // the result is exactly 1, not a byte difference.
  EXPECT_EQ(CompareText("B", "a"), 1);
  EXPECT_EQ(CompareText("ab", "AB"), 0);
  EXPECT_EQ(CompareText("ab", "abc"), -1);
  EXPECT_EQ(LowerCase("Program Files"), "program files");
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
}

TEST(Strings, WholeTextNumbers) {
  EXPECT_EQ(ParseInt64("-42"), -42);
  EXPECT_EQ(ParseInt64("+7"), 7);
  EXPECT_EQ(ParseInt64("12x"), std::nullopt);
  EXPECT_EQ(ParseInt64(""), std::nullopt);
  // Twenty nines exceed the int64 maximum of about 9.22e18, so the parse reports failure instead
  // of wrapping.
  EXPECT_EQ(ParseInt64("99999999999999999999"), std::nullopt);
  // 4294967297 is 2^32 + 1, so a 32-bit intermediate would lose the high bit and the result would
  // be 1.
  EXPECT_EQ(ParseUInt64("4294967297"), 4294967297ULL);
  EXPECT_EQ(ParseUInt64("-1"), std::nullopt);
  EXPECT_EQ(ParseFloat("2.5"), 2.5);
  EXPECT_EQ(ParseFloat("1E20"), 1e20);
  EXPECT_EQ(ParseFloat("2,5"), std::nullopt);
}

TEST(Strings, FloatTextIsShortAndLocaleIndependent) {
  // A locale with "," as decimal separator must not change anything.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  // If this locale is not installed, setlocale returns null and the previous locale stays in
  // force.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {100, "100"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.00001, "0.00001"},
      {45667.5, "45667.5"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.value), c.text);
    // value_or(-999) turns a failed ParseFloat into a value that differs from std::stod's result,
    // so a parse failure shows up as a mismatch.
    EXPECT_EQ(ParseFloat(FormatFloat(c.value)).value_or(-999), std::stod(FormatFloat(c.value)));
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Strings, Utf8Utf16RoundTripAndRepair) {
  const std::string text = "Corvessa \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // é € 😀
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Corvessa é€😀");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  // Ill-formed input becomes U+FFFD instead of failing.
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  // Each of these two-byte inputs is expected to give two replacement characters, one per
  // offending byte, not one for the whole run.
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  // An unpaired UTF-16 surrogate is likewise replaced, not rejected.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vx
