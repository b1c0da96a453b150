/*
 * Brings up one QApplication for the whole test program before any test runs, on the offscreen
 * platform without high-DPI scaling and with screen metrics at 96 pixels per inch, and deletes it
 * after all tests; ProcessEventsUntil pumps Qt's events for tests that wait on asynchronous work.
 */
#include "qt_test_support.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

#include "ui/qt/screen_metrics.h"

namespace vx::test {

namespace {

// Kept at namespace scope because QApplication holds on to argc and argv for its whole lifetime.
QApplication* application = nullptr;
int argc = 1;
char name[] = "ui_qt_tests";
char* argv[] = {name, nullptr};

// Registered before main runs: every test program of the front-end gets it.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void QtEnvironment::SetUp() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  application = new QApplication(argc, argv);
  TXScreenMetrics::Initialize();
  TXScreenMetrics::SetPixelsPerInch(96);
}

void QtEnvironment::TearDown() {
  delete application;
  application = nullptr;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < seconds * 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return done();
}

}  // namespace vx::test
