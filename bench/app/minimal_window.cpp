// The start-up benchmark's peer: the smallest Qt Widgets program that
// shows one window, ending once the window has been painted.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

class PaintedOnce : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QApplication::quit);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel window("Hello");
  window.resize(624, 410);
  PaintedOnce painted;
  window.installEventFilter(&painted);
  window.show();
  return QApplication::exec();
}
