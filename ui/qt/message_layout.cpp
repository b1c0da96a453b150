/*
 * Computes the message dialog's geometry from measured sizes with no widgets involved, and derives
 * the buttons' default index and tab order. LayOutMessageDialog first fits the buttons inside the
 * command-button frame. It then sizes the client area around the text block, the optional icon and
 * check box, and the bottom panel. It places the buttons, label, icon and check box, and finally
 * mirrors the label, icon and check box, and only those, for right-to-left text.
 */
#include "ui/qt/message_layout.h"

#include <algorithm>
#include <cstdint>

#include "host/dialogs.h"

namespace vx {

int MulDiv(int number, int numerator, int denominator) {
  const int64_t product = static_cast<int64_t>(number) * numerator;
  // Integer division truncates toward zero, so adding half the denominator with the product's sign
  // rounds half away from zero: 720 / 96 is 7.5, and (720 + 48) / 96 gives 8.
  const int64_t half = (product >= 0) == (denominator > 0) ? denominator / 2 : -(denominator / 2);
  return static_cast<int>((product + half) / denominator);
}

int ScaleLength(int n, int pixelsPerInch) {
  // At 96 ppi every length is unchanged; at 144 ppi, 75 becomes 10800 / 96 = 112.5, rounded to
  // 113.
  return MulDiv(n, pixelsPerInch, 96);
}

TXMessageLayout LayOutMessageDialog(const TXMessageLayoutInput& in) {
  const auto s = [&in](int n) { return ScaleLength(n, in.PixelsPerInch); };
  TXMessageLayout out;
  const int count = static_cast<int>(in.ButtonCaptionWidths.size());

  // The set's frame as designed (scaled) and its buttons from the right
  // edge; then the fitting: every button as wide as the widest caption
  // needs, at least s78.
  out.FrameWidth = s(kCommandFrameWidth);
  const int designWidth = s(75);
  for (int i = 0; i < count; ++i) {
    // At 96 ppi with two buttons, the design lefts are 451 − 162 = 289 and 451 − 81 = 370.
    out.FrameButtonLefts.push_back(out.FrameWidth - s(81) * (count - i));
  }
  int width = s(78);
  for (const int caption : in.ButtonCaptionWidths) width = std::max(width, caption + s(20));
  if (count > 0 && width != designWidth) {
    // Refitting packs the buttons from s8 inside the frame's right edge with s7 between them: with
    // a width of 78 at 96 ppi, the lefts are 365 and 358 − 78 = 280.
    int x = out.FrameWidth - s(8);
    for (int i = count - 1; i >= 0; --i) {
      out.FrameButtonLefts[static_cast<size_t>(i)] = x - width;
      x -= width + s(7);
    }
  }
  out.ButtonWidth = count > 0 ? width : 0;
  // With the refit example above, 451 + 6 − 280 gives 177.
  out.ButtonsWidth = count > 0 ? out.FrameWidth + s(6) - out.FrameButtonLefts.front() : 0;

  // The text block, behind the icon when there is one.
  TXLayoutSize block = in.Text;
  if (in.Icon) {
    block.Width = in.Text.Width + in.Icon->Width + s(16);
    block.Height = std::max(in.Text.Height, in.Icon->Height);
  }
  const int minimum = in.CaptionWidth + 2 * in.CaptionButtonWidth;
  // The client width never drops below the caption plus two caption buttons.
  out.ClientWidth = std::max(std::max(block.Width, out.ButtonsWidth) + 2 * s(16), minimum);

  // The panel is a 23-high button row with s6 above and below, plus 2 pixels: 37 at 96 ppi.
  const int panelHeight = 2 * s(6) + s(23) + 2;
  int checkShare = 0;
  if (in.CheckHeight) checkShare = *in.CheckHeight + s(8);
  out.ClientHeight = panelHeight + block.Height + 2 * s(16) + checkShare;
  out.Panel = {0, out.ClientHeight - panelHeight, out.ClientWidth, panelHeight};

  // The frame spans the panel and its buttons keep their distance to its
  // right and bottom edges.
  const int shift = out.ClientWidth - out.FrameWidth;
  const int buttonTop = out.Panel.Top + panelHeight - s(6) - s(23);
  for (const int left : out.FrameButtonLefts) {
    out.Buttons.push_back({left + shift, buttonTop, out.ButtonWidth, s(23)});
  }

  int labelLeft = s(16);
  int labelTop = s(16);
  if (in.Icon) {
    out.Icon = TXLayoutRect{s(16), s(16), in.Icon->Width, in.Icon->Height};
    labelLeft = in.Icon->Width + 2 * s(16);
    // A text shorter than the icon is centred against it vertically.
    if (in.Text.Height < in.Icon->Height) labelTop += (in.Icon->Height - in.Text.Height) / 2;
  }
  out.Label = {labelLeft, labelTop, in.Text.Width, in.Text.Height};
  if (in.CheckHeight) {
    out.Check = TXLayoutRect{labelLeft, 2 * s(16) + block.Height, out.ClientWidth - 2 * s(8),
                             *in.CheckHeight};
  }
  if (in.RightToLeft) {
    const auto mirror = [&out](TXLayoutRect& r) { r.Left = out.ClientWidth - r.Left - r.Width; };
    mirror(out.Label);
    if (out.Icon) mirror(*out.Icon);
    if (out.Check) mirror(*out.Check);
  }
  return out;
}

int DefaultButtonIndex(const TXCommandSet& buttons, int defaultResult) {
  const auto list = buttons.Buttons();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Result == defaultResult) return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> ButtonTabOrder(const TXCommandSet& buttons, int defaultResult) {
  const int count = buttons.Count;
  const int first = std::max(DefaultButtonIndex(buttons, defaultResult), 0);
  std::vector<int> order;
  // The modulo wraps the order around; for three buttons with the default at index 1 the order is
  // 1, 2, 0. A count of zero yields an empty order.
  for (int i = 0; i < count; ++i) order.push_back((first + i) % count);
  return order;
}

}  // namespace vx
