#include "lang/lg_text_format.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(LanguageTextArguments, Conversions) {
  struct Case {
    std::string pattern;
    std::vector<TXTextArg> args;
    std::string expected;
  } cases[] = {
      {"Setup will install %s in the following folder.",
       {"Corvessa"},
       "Setup will install Corvessa in the following folder."},
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%d|%u|%x|%X|%%", {-42, 42U, 255, 255}, "-42|42|ff|FF|%"},
      {"[%5s][%-5s][%.2s]", {"ab", "ab", "abcdef"}, "[   ab][ab   ][ab]"},
      {"[%04d][%-4d][%.3d][%4d]", {-7, 7, 7, -7}, "[-007][7   ][007][  -7]"},
      {"%s/%d", {12, "text"}, "12/text"},
      {"%s and %s", {"only one"}, "only one and "},
      {"no arguments at all: %s%d", {}, "no arguments at all: "},
      // Anything the texts do not use is literal and takes no argument.
      {"%n%s%s%s%p", {"x"}, "%nx%p"},
      {"%*d %1$s %ls %c %f %e %g %o %i", {"x"}, "%*d %1$s %ls %c %f %e %g %o %i"},
      {"%999999999d %.999s %", {"x"}, "%999999999d %.999s %"},
      {"100%", {}, "100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLgText(c.pattern, c.args), c.expected) << c.pattern;
  }
}

TEST(LanguageTextArguments, HostileTextsStayBounded) {
  const std::string many(100000, '%');
  EXPECT_EQ(FormatLgText(many + "s", {"x"}), std::string(50000, '%') + "s");
  const std::string longLine = std::string(1 << 20, 'a') + "%s";
  EXPECT_EQ(FormatLgText(longLine, {"!"}).size(), (1U << 20) + 1);
  std::string conversions;
  for (int i = 0; i < 10000; ++i) conversions += "%99s";
  EXPECT_EQ(FormatLgText(conversions, {"x"}).size(), 99U) << "only one argument to fill";
}

}  // namespace
}  // namespace vx
