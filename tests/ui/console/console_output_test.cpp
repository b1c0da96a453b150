// The console's progress bar: redrawn in place on a terminal, a line per
// tenth anywhere else, never backwards within a run.
#include "ui/console/console_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

struct BarCase {
  const char* name;
  std::vector<uint32_t> values;
  std::vector<uint32_t> written;  // the values of the bar lines written
};

class ConsoleProgress : public ::testing::TestWithParam<BarCase> {};

TEST_P(ConsoleProgress, WritesALineForEachFurtherTenthOnly) {
  std::ostringstream text;
  TXConsoleOutput out(text, false);
  std::vector<std::string> echoed;
  out.Echo = [&](std::string_view line) { echoed.emplace_back(line); };
  out.StartProgress();
  for (uint32_t value : GetParam().values) out.Progress(value);
  std::string expected;
  std::vector<std::string> expectedEcho;
  for (uint32_t value : GetParam().written) {
    expected += TXConsoleOutput::ProgressBar(value) + "\n";
    expectedEcho.push_back(TXConsoleOutput::ProgressBar(value));
  }
  EXPECT_EQ(text.str(), expected);
  EXPECT_EQ(echoed, expectedEcho);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ConsoleProgress,
    ::testing::Values(BarCase{"Steady", {0, 50, 100, 199, 200, 650, 1000}, {100, 200, 650, 1000}},
                      // A lower value is not shown, and a tenth is written once.
                      BarCase{"NeverBackwards", {300, 120, 290, 310, 400}, {300, 400}},
                      // More than the whole counts as the whole.
                      BarCase{"CappedAtTheWhole", {990, 4000, 1000}, {990, 1000}},
                      BarCase{"NothingBeforeTheFirstTenth", {0, 20, 99}, {}}),
    [](const ::testing::TestParamInfo<BarCase>& c) { return std::string(c.param.name); });

TEST(ConsoleOutput, ATerminalRedrawsTheBarInPlaceAndEndsItsLineBeforeText) {
  std::ostringstream text;
  TXConsoleOutput out(text, true);
  out.StartProgress();
  out.Progress(100);
  out.Progress(104);  // the same percent: nothing to redraw
  out.Progress(50);   // backwards: ignored
  out.Progress(1000);
  out.Line("Done\r\nreally");
  EXPECT_EQ(text.str(), "\r" + TXConsoleOutput::ProgressBar(100) + "\r" +
                            TXConsoleOutput::ProgressBar(1000) + "\nDone\nreally\n");
  // A new run starts at 0 again.
  out.StartProgress();
  out.Progress(300);
  EXPECT_EQ(out.ProgressValue(), 300u);
}

TEST(ConsoleOutput, TheBarShowsTheShareDone) {
  EXPECT_EQ(TXConsoleOutput::ProgressBar(0), "[                    ]   0 %");
  EXPECT_EQ(TXConsoleOutput::ProgressBar(455), "[#########           ]  45 %");
  EXPECT_EQ(TXConsoleOutput::ProgressBar(1000), "[####################] 100 %");
}

}  // namespace
}  // namespace vx
