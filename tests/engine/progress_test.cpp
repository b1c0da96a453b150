/*
 * Checks how a TXProgressOwner turns nested TXProgress levels into one value on a 0 to 1000 scale.
 * Steps split a parent's range into equal shares. Parts take a percentage of the range. Finish
 * moves a parent to the child's target, and the owner's active level always follows the innermost
 * open level. The fixture subscribes a TXValues to the owner, so every test compares the exact
 * sequence of values reported.
 */
#include "engine/progress.h"

#include <gtest/gtest.h>

#include "engine/notification.h"

namespace vx {
namespace {

// Collects the values a progress reports.
class TXValues : public TObject {
 public:
  std::vector<int32_t> Values;
  void OnChanged(AXNotification& n) {
    Values.push_back(n.AspectAs<TXProgressChangedAspect>().Value);
  }
};

class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() {
    // Only TXProgressChangedAspect is subscribed, and each notification's Value is appended to
    // Seen.Values.
    Owner->Subscribe(TXProgressChangedAspect::StaticClass(), TXMethod(&Seen, &TXValues::OnChanged));
  }
  std::unique_ptr<TXProgressOwner> Owner = New<TXProgressOwner>();
  TXProgress& Root = Owner->RootLevel();
  TXValues Seen;
};

TEST_F(ProgressTest, FullRangeReportsThePositionItself) {
  // The root covers the full range, so the value equals the position. 2000 adds nothing after
  // 1000.
  for (uint32_t p : {1U, 17U, 500U, 999U, 1000U, 2000U}) Root.SetPosition(p);
  EXPECT_EQ(Seen.Values, (std::vector<int32_t>{1, 17, 500, 999, 1000}));
}

TEST_F(ProgressTest, NeverBackwardsExceptToZero) {
  Root.SetPosition(400);
  Root.SetPosition(300);  // ignored
  Root.SetPosition(400);  // no change, no notification
  Root.SetPosition(0);    // resets
  Root.SetPosition(100);
  EXPECT_EQ(Seen.Values, (std::vector<int32_t>{400, 0, 100}));
  EXPECT_EQ(Owner->GetValue(), 100);
}

TEST_F(ProgressTest, ConsecutiveStepsCoverEqualShares) {
  Root.SetMax(4);
  // Max 4 gives each step 1000 / 4 = 250, and the first step starts at base 0.
  TXProgress& first = Root.BeginStep();
  EXPECT_EQ(first.Base, 0);
  EXPECT_EQ(first.Range, 250);
  // Position 500 of the step's default maximum of 1000 gives 0 + 250 × 500 / 1000 = 125.
  first.SetPosition(500);                 // half of the first step
  TXProgress& second = Root.BeginStep();  // finishes the first step
  EXPECT_EQ(Root.Position, 1U);
  EXPECT_EQ(second.Base, 250);
  EXPECT_EQ(second.Range, 250);
  EXPECT_EQ(Owner->ActiveLevel, &second);
  // Finishing gives 250 + 250 = 500 and returns the active level to the root.
  second.Finish();
  EXPECT_EQ(Owner->ActiveLevel, &Root);
  EXPECT_EQ(Seen.Values, (std::vector<int32_t>{125, 250, 500}));
}

TEST_F(ProgressTest, StepRangesAddUpWhenTheyDoNotDivideEvenly) {
  Root.SetMax(3);
  int32_t covered = 0;
  for (int i = 0; i < 3; ++i) covered += Root.BeginStep().Range;
  // 1000 does not divide by 3, yet the three ranges still sum to exactly 1000.
  EXPECT_EQ(covered, 1000);
}

TEST_F(ProgressTest, PartsNestAndFinishOntoTheirTargets) {
  TXProgress& download = Root.BeginPart(40);
  EXPECT_EQ(download.Range, 400);
  EXPECT_EQ(download.ParentTarget, 400);
  download.SetMax(10);
  // Half of download's 400 is 200, and half of its maximum of 10 is the target 5.
  TXProgress& file = download.BeginPart(50 | 0x80);  // only the low seven bits count
  EXPECT_EQ(file.Range, 200);
  EXPECT_EQ(file.ParentTarget, 5);
  Owner->SetPosition(500);  // acts on the innermost level
  // Position 500 of the innermost level's 1000 gives 0 + 200 × 500 / 1000 = 100.
  EXPECT_EQ(Owner->GetValue(), 100);
  Owner->Finish();  // the file
  EXPECT_EQ(download.Position, 5U);
  Owner->Finish();  // the download
  EXPECT_EQ(Root.Position, 400U);
  TXProgress& install = Root.BeginPart(60);
  EXPECT_EQ(install.Base, 400);
  // install takes the remaining 600 from base 400, and finishing it reaches 1000. Root.Finish then
  // reports nothing new.
  install.Finish();
  Root.Finish();
  EXPECT_EQ(Seen.Values, (std::vector<int32_t>{100, 200, 400, 1000}));
}

TEST_F(ProgressTest, ChangeMaxBelowThePositionMovesToTheEnd) {
  Root.SetMax(10);
  Root.SetPosition(8);
  // A zero maximum is ignored.
  Root.ChangeMax(0);  // ignored
  EXPECT_EQ(Root.Max, 10U);
  Root.ChangeMax(20);
  EXPECT_EQ(Root.Position, 8U);
  // Position 8 is above the new maximum 5, so it is clamped to 5, the end, giving 1000. No value
  // was reported for 8 of 20.
  Root.ChangeMax(5);
  EXPECT_EQ(Root.Position, 5U);
  EXPECT_EQ(Seen.Values, (std::vector<int32_t>{800, 1000}));
}

TEST(EmptyProgress, IsOneSharedInstanceThatReportsNothing) {
  // Every call returns the same instance, and it ignores parts and positions.
  TXEmptyProgress& empty = EmptyProgress();
  EXPECT_EQ(&empty, &EmptyProgress());
  empty.BeginPart(50);
  empty.SetPosition(10);
  EXPECT_EQ(empty.GetPosition(), 0U);
  EXPECT_EQ(empty.GetValue(), 0);
}

}  // namespace
}  // namespace vx
