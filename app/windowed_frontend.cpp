// The windowed front-end of the setup program: the Qt application, its
// message loop, the main window and the message dialogs.
#include <QApplication>
#include <QEvent>
#include <cstdlib>

#include "app/setup_artwork.h"
#include "app/setup_config.h"
#include "app/setup_frontends.h"
#include "ui/qt/main_form.h"
#include "ui/qt/message_dialog.h"
#include "ui/qt/qt_message_loop.h"
#include "ui/qt/qt_strings.h"
#include "ui/qt/screen_metrics.h"
#include "wizard/install_engine.h"

namespace vx {

namespace {

// Ends the program once the window it watches has been painted.
class TXQuitAfterPaint final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !posted_) {
      posted_ = true;
      MessageLoop().PostQuit(0);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool posted_ = false;
};

class TXWindowedFrontEnd final : public TXSetupFrontEnd {
 public:
  TXWindowedFrontEnd(int& argc, char** argv) : application_(argc, argv), dialogs_(&SetupImages()) {
    QApplication::setApplicationName("velmora-setup");
    QApplication::setApplicationDisplayName(ToQt(kSetupApplicationTitle));
    QApplication::setDesktopFileName("velmora-setup");
    TXScreenMetrics::Initialize();
  }

  IXMessageLoop& Loop() override { return loop_; }
  IXDialogs& Dialogs() override { return dialogs_; }
  void CreateWindow(TXAppWizard& languages) override {
    window_ = std::make_unique<TXInstallMainFrm>(languages);
  }
  void Bind(TXInstallWizardEngine& engine, TXAppWizard&) override { window_->Bind(engine); }
  void Started() override {
    // The start-up benchmark: end once the first page has been painted.
    if (std::getenv("VELMORA_QUIT_AFTER_PAINT") != nullptr) {
      window_->Form()->installEventFilter(&quitAfterPaint_);
    }
    window_->Show();
  }
  // Shown to the user; the wizard goes on.
  void ApplicationError(const TXApplicationError& error, TXInstallWizardEngine&) override {
    loop_.Queue(
        [message = error.Message] { MessageDialog(message, {}, kIconError, TXCmdOK, mrOK); });
  }
  void Finish(TXInstallWizardEngine& engine) override { engine.Finish(); }
  void DestroyWindow() override { window_.reset(); }

 private:
  QApplication application_;
  TXQtMessageLoop loop_;
  TXQtDialogs dialogs_;
  std::unique_ptr<TXInstallMainFrm> window_;
  TXQuitAfterPaint quitAfterPaint_;
};

}  // namespace

std::unique_ptr<TXSetupFrontEnd> MakeWindowedFrontEnd(int& argc, char** argv) {
  // The window is laid out in device pixels, scaled by the screen's pixels
  // per inch as it was designed; Qt must not scale it a second time. Read
  // when the application object is made.
  ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  return std::make_unique<TXWindowedFrontEnd>(argc, argv);
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace vx
