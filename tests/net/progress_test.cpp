/*
 * Tests TNxProgressManager and its tree of TNxProgress segments. The root spans 1000, and each
 * SubProgress takes a percent share of its parent's span. A segment's position is counted in its
 * own Max, and the manager turns it into one overall value. The manager's caption, style and value
 * reports are recorded through callbacks in Trace, which TakeTrace returns and clears between
 * checks.
 */
#include "net/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// A manager whose events are written to a trace.
class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() {
    // Each callback appends one line: "caption X", "style N", or the bare value.
    Manager.OnCaption = [this](TObject* sender, const std::string& caption) {
      EXPECT_EQ(sender, &Manager);
      Trace.push_back("caption " + caption);
    };
    Manager.OnStyle = [this](TObject*, int32_t style) {
      Trace.push_back("style " + std::to_string(style));
    };
    Manager.OnProgress = [this](TObject*, uint32_t value) {
      Trace.push_back(std::to_string(value));
    };
  }
  std::vector<std::string> TakeTrace() { return std::exchange(Trace, {}); }

  TNxProgressManager Manager;
  std::vector<std::string> Trace;
};

using Strings = std::vector<std::string>;

TEST_F(ProgressTest, DownloadSharesCombineIntoTheOverallValue) {
  TNxProgress* root = Manager.Start("Connecting");
  EXPECT_EQ(TakeTrace(), (Strings{"caption Connecting", "style 0"}));
  EXPECT_EQ(root->Base(), 0U);
  EXPECT_EQ(root->Span(), 1000U);

  // A share of 10 of the root span 1000 gives a span of 100 starting at 0.
  TNxProgress* request = root->SubProgress(10);
  EXPECT_EQ(request->Base(), 0U);
  EXPECT_EQ(request->Span(), 100U);
  EXPECT_EQ(request->EndPosition(), 100U);
  // The position is counted in the segment's own scale: 500 of 1000, so the overall value is 0 +
  // 100 * 500 / 1000 = 50.
  request->SetPermille(500);
  EXPECT_EQ(request->Position(), 500U);
  EXPECT_EQ(Manager.Value(), 50U);

  // Opening the next phase finishes the previous one, which is why the trace reads 50 then 100 and
  // files starts at base 100 with span 800.
  TNxProgress* files = root->SubProgress(80);
  EXPECT_EQ(TakeTrace(), (Strings{"50", "100"}));
  EXPECT_EQ(root->Position(), 100U);
  EXPECT_EQ(files->Base(), 100U);
  EXPECT_EQ(files->Span(), 800U);
  EXPECT_EQ(files->EndPosition(), 900U);
  EXPECT_EQ(Manager.Current(), files);

  // Two files of 50 % each inside the 80 % share.
  files->SubProgress(50)->SetPercent(50);
  // The first file has span 50 % of 800 = 400, and 50 % of that is 200, so the total is 100 + 200
  // = 300.
  EXPECT_EQ(Manager.Value(), 300U);
  // Opening the second file finishes the first, giving 500. The second file then has base 500, and
  // 250 permille of its 400 adds 100, giving 600.
  files->SubProgress("Second file", 50)->SetPermille(250);
  EXPECT_EQ(TakeTrace(), (Strings{"300", "500", "caption Second file", "600"}));
}

TEST_F(ProgressTest, SubProgressOpensTheNextPhaseAfterFreeingTheLast) {
  TNxProgress* root = Manager.Start("");
  TNxProgress* first = root->SubProgress(30);
  // The inner span is 50 % of first's 300 = 150, so 500 permille of it is 75.
  TNxProgress* inner = first->SubProgress(50);  // nested: freed with its parent
  inner->SetPermille(500);
  EXPECT_EQ(Manager.Value(), 75U);
  EXPECT_EQ(Manager.Current(), inner);
  TNxProgress* second = root->SubProgress(30);
  // Opening second finishes first and its inner child, which takes the value to first's end at
  // 300.
  EXPECT_EQ(Manager.Value(), 300U);  // the first phase finished on the way
  EXPECT_EQ(root->Child(), second);
  EXPECT_EQ(Manager.Current(), second);
  EXPECT_EQ(second->Base(), 300U);
  EXPECT_EQ(second->EndPosition(), 600U);
}

TEST_F(ProgressTest, ShareUsesOnlyTheLowSevenBits) {
  // Only share & 127 is used: 200 & 127 = 72, so the span is 72 % of 1000 = 720.
  TNxProgress* segment = Manager.Start("")->SubProgress(200);  // 200 and 127 = 72
  EXPECT_EQ(segment->Span(), 720U);
  EXPECT_EQ(segment->EndPosition(), 720U);
}

TEST_F(ProgressTest, PositionsClampAndRoundHalfToEven) {
  TNxProgress* root = Manager.Start("");
  // Values beyond the maximum clamp to Max.
  root->SetPermille(1500);
  EXPECT_EQ(root->Position(), root->Max());

  struct Case {
    uint32_t max;
    void (*set)(TNxProgress&);
    uint32_t position;
  };
  // For example, max 50 at 1 % is 0.5, which rounds to the even 0, while 3 % is 1.5, which rounds
  // to 2.
  const Case cases[] = {
      {50, [](TNxProgress& p) { p.SetPercent(1); }, 0},     // 0.5 goes to 0
      {50, [](TNxProgress& p) { p.SetPercent(3); }, 2},     // 1.5 goes to 2
      {10, [](TNxProgress& p) { p.SetPercent(255); }, 10},  // clamped
      {3, [](TNxProgress& p) { p.SetPermille(500); }, 2},   // 1.5 goes to 2
      {5, [](TNxProgress& p) { p.SetPermille(100); }, 0},   // 0.5 goes to 0
      {2, [](TNxProgress& p) { p.SetPosition(7); }, 2},
  };
  for (const Case& c : cases) {
    // A fresh Start for each case begins a new run, so the earlier cases leave no position behind.
    TNxProgress* segment = Manager.Start("")->SubProgress(100);
    segment->SetMax(c.max);
    c.set(*segment);
    EXPECT_EQ(segment->Position(), c.position) << "max " << c.max;
  }
}

TEST_F(ProgressTest, StepAndSetMaxKeepThePositionWithinTheMaximum) {
  TNxProgress* segment = Manager.Start("")->SubProgress(100);
  segment->SetMax(4);
  // One step of a maximum of 4 is a quarter of the span 1000, giving 250.
  segment->Step();
  EXPECT_EQ(Manager.Value(), 250U);
  segment->SetMax(0);  // ignored
  EXPECT_EQ(segment->Max(), 4U);
  // Five steps stop at the maximum of 4.
  for (int i = 0; i < 5; ++i) segment->Step();
  EXPECT_EQ(segment->Position(), 4U);
  TakeTrace();
  segment->SetMax(2);  // lowers the position without a report
  EXPECT_EQ(segment->Position(), 2U);
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(ProgressTest, ValueOnlyRisesExceptForAResetToZero) {
  Manager.SetValue(400);
  // A lower value such as 300 is ignored, and so is the repeated 400. The first 0 is reported as a
  // reset and the second is not, and 1200 clamps to 1000.
  Manager.SetValue(300);
  Manager.SetValue(400);
  Manager.SetValue(0);
  Manager.SetValue(0);
  Manager.SetValue(1200);
  EXPECT_EQ(TakeTrace(), (Strings{"400", "0", "1000"}));
  EXPECT_EQ(Manager.Value(), 1000U);
}

TEST_F(ProgressTest, FinishingTheRootReportsTheEndOnce) {
  TNxProgress* root = Manager.Start("");
  root->SubProgress(40)->SetPercent(100);
  TakeTrace();
  root->Finish();
  // The second Finish reports nothing because the value is already 1000.
  root->Finish();
  EXPECT_EQ(TakeTrace(), (Strings{"1000"}));
  EXPECT_EQ(Manager.Value(), 1000U);
  EXPECT_EQ(root->Child(), nullptr);
  EXPECT_EQ(Manager.Current(), nullptr);
}

TEST_F(ProgressTest, StartReportsCaptionStyleAndANewRunFromZero) {
  Manager.Start("Download")->Finish();
  Manager.Stop();
  EXPECT_FALSE(Manager.Active());
  EXPECT_EQ(Manager.Root(), nullptr);
  EXPECT_EQ(Manager.Current(), nullptr);
  TakeTrace();

  // Same caption: reported again. The earlier run's 1000 does not swallow
  // this run's values.
  Manager.Style = 1;
  TNxProgress* root = Manager.Start("Download");
  EXPECT_TRUE(Manager.Active());
  root->SetPercent(20);
  // A new Start reports its caption and style again and resets the value to 0.
  Manager.Start("Install");
  EXPECT_EQ(TakeTrace(), (Strings{"caption Download", "style 1", "0", "200", "caption Install",
                                  "style 1", "0"}));
}

}  // namespace
}  // namespace vx
