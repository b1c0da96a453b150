#include "ui/qt/screen_metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "core/strings.h"
#include "ui/qt/message_layout.h"

namespace vx {

namespace {

int pixelsPerInch = 96;

}  // namespace

void TXScreenMetrics::Initialize() {
  // The windows were designed for a narrow sans-serif face; Liberation
  // Sans has those widths. Without it the font matcher substitutes the
  // nearest face (asking the font database first would read every font at
  // start-up).
  QApplication::setFont(QFont("Liberation Sans"));
  if (const char* text = std::getenv("VELMORA_DPI")) {
    const std::optional<int64_t> value = ParseInt64(text);
    if (value && *value >= 48 && *value <= 480) {
      pixelsPerInch = static_cast<int>(*value);
      return;
    }
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  }
}

void TXScreenMetrics::SetPixelsPerInch(int ppi) {
  pixelsPerInch = ppi;
}

int TXScreenMetrics::PixelsPerInch() {
  return pixelsPerInch;
}

void TXScreenMetrics::CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(screen->geometry().center() - window.rect().center());
  }
}

int TXScreenMetrics::ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 1024;
}

int TXScreenMetrics::S(int n) {
  return ScaleLength(n, pixelsPerInch);
}

QFont TXScreenMetrics::Font(int height, bool bold) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(S(height));
  font.setBold(bold);
  return font;
}

QFont TXScreenMetrics::TitleFont(int points, bool bold) {
  // A point is 1/72 inch.
  QFont font = QGuiApplication::font();
  font.setPixelSize(std::max(1, MulDiv(points, pixelsPerInch, 72)));
  font.setBold(bold);
  return font;
}

}  // namespace vx
