// The screen's pixels per inch and the lengths scaled by it. The windowed
// front-end lays out its windows in device pixels, the way they were
// designed at 96 pixels per inch, every length multiplied by ppi / 96; its
// fonts are sized in pixels the same way. The value is read once at start:
// VELMORA_DPI when set (a whole number from 48 to 480), else the screen's
// logical pixels per inch.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

namespace vx {

class TXScreenMetrics {
 public:
  // Reads the value and chooses the toolkit's font face; call once the
  // QApplication exists.
  static void Initialize();
  // Sets the value (tests and screenshots at a chosen resolution).
  static void SetPixelsPerInch(int ppi);
  static int PixelsPerInch();
  // The display counts as scaled when it is not at 96 pixels per inch.
  static bool Scaled() { return PixelsPerInch() != 96; }
  // N design pixels on this screen.
  static int S(int n);
  // The design rectangle, scaled.
  static QRect Rect(int left, int top, int width, int height) {
    return {S(left), S(top), S(width), S(height)};
  }
  // A font of the toolkit's family, `height` design pixels high.
  static QFont Font(int height, bool bold = false);
  // The toolkit's font: 11 design pixels high.
  static QFont ToolkitFont() { return Font(11); }
  // The font of a title `points` points high.
  static QFont TitleFont(int points, bool bold = false);
  // The primary screen's width (1024 without a screen), and a window moved
  // to its centre.
  static int ScreenWidth();
  static void CentreOnScreen(QWidget& window);
};

}  // namespace vx
