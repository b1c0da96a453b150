/*
 * Checks TNxParams, which splits a command line or takes ready arguments, and looks up parameters
 * by a name normalised with NormalizeParamName.
 */
#include "host/params.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TNxParams, ParsesACommandLine) {
  TNxParams p(R"("/opt/My App/setup"  -LG=9 /Mode:t -d:"/tmp/a b/setup_bkp" -x "quoted piece")");
  // The double space yields an empty item, and quotes are removed only where a whole item is
  // quoted.
  EXPECT_EQ(p.Items, (std::vector<std::string>{"/opt/My App/setup", "", "-LG=9", "/Mode:t",
                                               "-d:\"/tmp/a b/setup_bkp\"", "-x", "quoted piece"}));
  const struct {
    std::string_view name, value;
  } cases[] = {
      {"lg", "9"},
      {"-LG", "9"},
      {"/lg", "9"},
      {"mode", "t"},
      {"d", "/tmp/a b/setup_bkp"},
      {"x", ""},
      {"\"quoted piece\"", ""},
  };
  // Lookups ignore case and leading dashes and slashes; the value after the first ":" or "=" is
  // dequoted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(p.HasParam(c.name));
    EXPECT_EQ(p.GetParam(c.name), c.value);
  }
  EXPECT_FALSE(p.HasParam("setup"));
  EXPECT_EQ(p.GetParam("missing"), "");
  p.Clear();
  EXPECT_TRUE(p.Items.empty());
  EXPECT_FALSE(p.HasParam("lg"));
}

TEST(TNxParams, FirstSeparatorWinsAndValuesKeepTheirCase) {
  // Only the first separator splits name from value, so later colons and equals signs stay in the
  // value.
  TNxParams p("setup -D=C:\\Path:X -url:http://host/a=b -mode=T -mode=a");
  EXPECT_EQ(p.GetParam("d"), "C:\\Path:X");
  EXPECT_EQ(p.GetParam("url"), "http://host/a=b");
  EXPECT_EQ(p.GetParam("mode"), "a");  // a later piece replaces an earlier one
}

TEST(TNxParams, QuotesAndTabs) {
  TNxParams p("setup\t-a:\"x\ty\" -b:\"say \"\"hi\"\"\" -c:\"open end");
  // A tab splits items, a quoted tab comes back as a space, and doubled quotes inside quotes give
  // one quote.
  EXPECT_EQ(p.GetParam("a"), "x y");
  EXPECT_EQ(p.GetParam("b"), "say \"hi\"");
  EXPECT_EQ(p.GetParam("c"), "\"open");  // no closing quote: no protection, no dequoting
  EXPECT_TRUE(p.HasParam("end"));
}

TEST(TNxParams, TakesArgumentsAlreadySplit) {
  const std::vector<std::string> args = {"/tmp/setup", "-mode:a", "-lg:7", "-d:/tmp/a b/x"};
  TNxParams p{std::span<const std::string>(args)};
  EXPECT_EQ(p.GetParam("mode"), "a");
  EXPECT_EQ(p.GetParam("lg"), "7");
  EXPECT_EQ(p.GetParam("d"), "/tmp/a b/x");
}

TEST(NormalizeParamName, LowersThenStripsDashesThenSlashes) {
  EXPECT_EQ(NormalizeParamName("--/LG"), "lg");
  // Dashes are stripped before slashes, so in "/-lg" only the slash goes.
  EXPECT_EQ(NormalizeParamName("/-lg"), "-lg");
  EXPECT_EQ(NormalizeParamName("Mode"), "mode");
}

}  // namespace
}  // namespace vx
