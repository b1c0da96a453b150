// The message dialog's layout as a pure function of what was measured, at
// 96 and at 144 pixels per inch.
#include "ui/qt/message_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/dialogs.h"

namespace vx {
namespace {

// A row of the table: what was measured and the layout expected. ClientWidth is the widest of
// text, caption and button row plus 32: OkShortText96 gives max(60, 40, 92) + 32 = 124.
struct LayoutCase {
  const char* Name;
  int Ppi;
  std::vector<int> Captions;  // the buttons' caption widths
  TXLayoutSize Text;
  int CaptionWidth;
  // Left edges in the 451-wide frame at 96: the last button sits at 451 - 8 - 78 = 365, the one
  // before it at 365 - 78 - 7 = 280.
  std::vector<int> FrameLefts;
  int ButtonWidth;
  // The buttons, the gaps between them and 14 more: 78 + 14 = 92 for one button, 2 * 78 + 7 + 14 =
  // 177 for two.
  int ButtonsWidth;
  int ClientWidth;
  // The panel's 37, the text's height and 32 of margins: 37 + 13 + 32 = 82.
  int ClientHeight;
};

class MessageLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MessageLayout, FitsTheButtonsAndTheText) {
  const LayoutCase& c = GetParam();
  TXMessageLayoutInput input;
  input.PixelsPerInch = c.Ppi;
  input.ButtonCaptionWidths = c.Captions;
  input.Text = c.Text;
  input.CaptionWidth = c.CaptionWidth;
  const TXMessageLayout layout = LayOutMessageDialog(input);
  EXPECT_EQ(layout.FrameButtonLefts, c.FrameLefts);
  EXPECT_EQ(layout.ButtonWidth, c.ButtonWidth);
  EXPECT_EQ(layout.ButtonsWidth, c.ButtonsWidth);
  EXPECT_EQ(layout.ClientWidth, c.ClientWidth);
  EXPECT_EQ(layout.ClientHeight, c.ClientHeight);
  // The buttons keep the distance to the right and bottom edges they have
  // in the set's frame.
  ASSERT_EQ(layout.Buttons.size(), c.Captions.size());
  const int s8 = ScaleLength(8, c.Ppi);
  const TXLayoutRect& last = layout.Buttons.back();
  EXPECT_EQ(last.Left + last.Width, layout.ClientWidth - s8);
  EXPECT_EQ(last.Top + last.Height, layout.ClientHeight - ScaleLength(6, c.Ppi));
  EXPECT_EQ(layout.Label.Left, ScaleLength(16, c.Ppi));
}

// At 96 pixels per inch: a frame of 451, buttons of at least 78 from its
// right edge 8 apart with 7 between them, the panel 37 high, margins 16.
// At 144: frame 677, buttons 117, 12 from the edge, 11 between, panel 55,
// margins 24.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, MessageLayout,
    ::testing::Values(
        LayoutCase{"OkShortText96", 96, {15}, {60, 13}, 40, {365}, 78, 92, 124, 37 + 13 + 32},
        LayoutCase{"OkCancel96", 96, {15, 35}, {60, 13}, 40, {280, 365}, 78, 177, 209, 82},
        LayoutCase{"ThreeButtons96",
                   96,
                   {40, 55, 35},
                   {300, 26},
                   40,
                   {195, 280, 365},
                   78,
                   262,
                   332,
                   37 + 26 + 32},
        LayoutCase{"WideCaptionButton96", 96, {90}, {60, 13}, 40, {333}, 110, 124, 156, 82},
        LayoutCase{"LongCaption96", 96, {15}, {60, 13}, 200, {365}, 78, 92, 232, 82},
        LayoutCase{"WideText96", 96, {15}, {400, 39}, 40, {365}, 78, 92, 432, 37 + 39 + 32},
        LayoutCase{"OkShortText144", 144, {22}, {90, 20}, 60, {548}, 117, 138, 186, 55 + 20 + 48},
        LayoutCase{"OkCancel144", 144, {22, 52}, {90, 20}, 60, {420, 548}, 117, 266, 314, 123}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
      // The case's Name becomes the test's suffix, so the names must be unique identifiers.
      return std::string(param.param.Name);
    });

// At 96 every s(n) is n: the label starts at 32 + 2 * 16 = 64 and its top at 16 + (32 - 13) / 2 =
// 25.
TEST(MessageLayoutIcon, CentresAOneLineTextOnTheIcon) {
  for (const int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    const auto s = [ppi](int n) { return ScaleLength(n, ppi); };
    TXMessageLayoutInput input;
    input.PixelsPerInch = ppi;
    input.ButtonCaptionWidths = {15};
    input.Text = {s(60), s(13)};
    input.Icon = TXLayoutSize{s(32), s(32)};
    const TXMessageLayout layout = LayOutMessageDialog(input);
    ASSERT_TRUE(layout.Icon);
    EXPECT_EQ(*layout.Icon, (TXLayoutRect{s(16), s(16), s(32), s(32)}));
    EXPECT_EQ(layout.Label.Left, s(32) + 2 * s(16));
    EXPECT_EQ(layout.Label.Top, s(16) + (s(32) - s(13)) / 2);
    // The block is the text behind the icon, as high as the icon.
    EXPECT_EQ(layout.ClientWidth, s(60) + s(32) + s(16) + 2 * s(16));
    // The first three terms are the panel: 12 + 23 + 2 = 37 at 96, and 18 + 35 + 2 = 55 at 144,
    // where 23 scales to 35.
    EXPECT_EQ(layout.ClientHeight, 2 * s(6) + s(23) + 2 + s(32) + 2 * s(16));
  }
}

// No density is set, and the expected numbers are those of 96: the box sits at 2 * 16 + 26 = 58
// and adds 17 plus 8 to the height.
TEST(MessageLayoutCheck, PutsTheCheckBoxUnderTheText) {
  TXMessageLayoutInput input;
  input.ButtonCaptionWidths = {15, 35};
  input.Text = {200, 26};
  input.CheckHeight = 17;
  const TXMessageLayout layout = LayOutMessageDialog(input);
  ASSERT_TRUE(layout.Check);
  EXPECT_EQ(*layout.Check, (TXLayoutRect{16, 2 * 16 + 26, layout.ClientWidth - 16, 17}));
  EXPECT_EQ(layout.ClientHeight, 37 + 26 + 32 + 17 + 8);
}

// With a client 100 + 32 + 16 + 32 = 180 wide, the icon moves from 16 to 180 - 16 - 32 = 132 and
// the label from 64 to 180 - 64 - 100 = 16.
TEST(MessageLayoutMirror, RightToLeftMirrorsTheTextAndTheIcon) {
  TXMessageLayoutInput input;
  input.ButtonCaptionWidths = {15};
  input.Text = {100, 13};
  input.Icon = TXLayoutSize{32, 32};
  input.RightToLeft = true;
  const TXMessageLayout layout = LayOutMessageDialog(input);
  EXPECT_EQ(layout.Icon->Left, layout.ClientWidth - 16 - 32);
  EXPECT_EQ(layout.Label.Left, layout.ClientWidth - 64 - 100);
}

// The default button leads the tab order and the rest follow, wrapping round: index 1 of three
// gives 1, 2, 0. A result the set lacks gives -1 and the set's own order.
TEST(MessageButtons, DefaultButtonAndTabOrder) {
  struct Case {
    const TXCommandSet* Set;
    int Default;
    int Index;
    std::vector<int> Order;
  };
  for (const Case& c :
       {Case{&TXCmdOKCancel, mrCancel, 1, {1, 0}}, Case{&TXCmdOKCancel, mrNone, -1, {0, 1}},
        Case{&TXCmdRenameOverwriteCancel, mrOverwrite, 1, {1, 2, 0}},
        Case{&TXCmdYesNo, mrOK, -1, {0, 1}}, Case{&TXCmdOK, mrOK, 0, {0}}}) {
    SCOPED_TRACE(std::string(c.Set->Name));
    EXPECT_EQ(DefaultButtonIndex(*c.Set, c.Default), c.Index);
    EXPECT_EQ(ButtonTabOrder(*c.Set, c.Default), c.Order);
  }
}

// ScaleLength is n * ppi / 96 with halves rounded away from zero, as MulDiv does for -10.5.
TEST(ScaleLength, RoundsAsAMultiplyDivide) {
  EXPECT_EQ(ScaleLength(7, 144), 11);  // 10.5 rounds up
  EXPECT_EQ(ScaleLength(451, 144), 677);
  EXPECT_EQ(ScaleLength(23, 120), 29);  // 28.75
  EXPECT_EQ(ScaleLength(78, 96), 78);
  EXPECT_EQ(MulDiv(14, 96, 72), 19);  // a 14-point title at 96: 18.67
  EXPECT_EQ(MulDiv(-7, 144, 96), -11);
}

}  // namespace
}  // namespace vx
