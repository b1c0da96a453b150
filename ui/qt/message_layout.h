// The layout of the message dialog, as a pure function of what was
// measured: the screen's pixels per inch, the text block, the captions of
// the buttons, the icon. Lengths are device pixels; every design length is
// scaled by pixels per inch / 96 and rounded as a multiply-divide does.
#pragma once

#include <optional>
#include <vector>

namespace vx {

struct TXCommandSet;

// number × numerator / denominator, rounded half away from zero.
int MulDiv(int number, int numerator, int denominator);
// N × ppi / 96, rounded as MulDiv does.
int ScaleLength(int n, int pixelsPerInch);

struct TXLayoutRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TXLayoutRect&) const = default;
};

struct TXLayoutSize {
  int Width = 0;
  int Height = 0;
};

// The design of a command-button set: a frame 451 × 35 whose buttons
// (75 × 23, 6 from the top) stand from its right edge.
inline constexpr int kCommandFrameWidth = 451;
inline constexpr int kCommandFrameHeight = 35;

struct TXMessageLayoutInput {
  int PixelsPerInch = 96;
  // The caption's width in the caption font, and the width of one of the
  // system's caption buttons.
  int CaptionWidth = 0;
  int CaptionButtonWidth = 16;
  // The width of each button's caption in the dialog font, left to right.
  std::vector<int> ButtonCaptionWidths;
  // The text, measured word-wrapped into MessageTextWidth(screen width).
  TXLayoutSize Text;
  // The icon's size, when the dialog shows one.
  std::optional<TXLayoutSize> Icon;
  // The check box's height, for the dialog with a check box.
  std::optional<int> CheckHeight;
  bool RightToLeft = false;
};

struct TXMessageLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  // The bottom panel with the buttons, across the whole client width.
  TXLayoutRect Panel;
  // The buttons' width and, inside the set's frame as it was designed
  // (scaled), their left edges after fitting: where the width of the
  // buttons comes from.
  int ButtonWidth = 0;
  int FrameWidth = 0;
  std::vector<int> FrameButtonLefts;
  // Room the buttons need: the set's width + s6 − the first button's left.
  int ButtonsWidth = 0;
  // In client coordinates.
  std::vector<TXLayoutRect> Buttons;
  std::optional<TXLayoutRect> Icon;
  TXLayoutRect Label;
  std::optional<TXLayoutRect> Check;
};

// The width the text is wrapped into: half the screen's width.
inline int MessageTextWidth(int screenWidth) {
  return screenWidth / 2;
}

TXMessageLayout LayOutMessageDialog(const TXMessageLayoutInput& input);

// The default button: the first whose result is `defaultResult`, or -1. The
// tab order starts there (at the first button when there is none), runs to
// the last and wraps round.
int DefaultButtonIndex(const TXCommandSet& buttons, int defaultResult);
std::vector<int> ButtonTabOrder(const TXCommandSet& buttons, int defaultResult);

}  // namespace vx
