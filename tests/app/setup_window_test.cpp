// The setup window driven as a person drives it: velmora-setup's windowed
// front-end in this process on the offscreen platform, against `velmora
// serve` on 127.0.0.1, installing for real into a sandbox. A driver clicks
// through the pages with real mouse and keyboard events and photographs
// every page and dialog into the build tree's screenshots folder.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "app/setup_languages.h"
#include "app/setup_program.h"
#include "host/message_loop.h"
#include "install/install_process.h"
#include "lang/lg_language.h"
#include "lang/lg_text_format.h"
#include "setup_fixture.h"
#include "ui/qt/message_dialog.h"
#include "ui/qt/message_layout.h"
#include "ui/qt/screen_metrics.h"
#include "x_display.h"

namespace vx::test {
namespace {

constexpr const char* kAnswer =
    "status = 1\n"
    "title = Corvessa\n"
    "subtitle = Corvessa 5.3 for everyone\n"
    "files = {base}/data/base.dat\n";

fs::path ScreenshotFolder() {
  const fs::path folder = VELMORA_SCREENSHOTS;
  fs::create_directories(folder);
  return folder;
}

// The texts of the window that do not fit their controls: a one-line text
// wider than its control, a wrapped one taller.
std::vector<std::string> ClippedTexts(const QWidget& window) {
  std::vector<std::string> clipped;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
    const QFontMetrics metrics(label->font());
    const bool fits = label->wordWrap()
                          ? label->heightForWidth(label->width()) <= label->height()
                          : metrics.horizontalAdvance(label->text()) <= label->width();
    if (!fits)
      clipped.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    if (button->sizeHint().width() > button->width() + TXScreenMetrics::S(12)) {
      clipped.push_back(button->objectName().toStdString() + ": " + button->text().toStdString());
    }
  }
  return clipped;
}

// What the driver does on the window.
struct Scenario {
  std::string Name;  // the screenshots' prefix
  int Ppi = 96;
  bool Croatian = false;
  bool Advanced = false;
  std::string Folder;  // typed into the folder page; empty: as proposed
  std::string Group;   // typed into the icons page; empty: as proposed
  bool ClearSamples = false;
};

// Polls the window every few milliseconds and acts once per page visit,
// after the page has settled.
class Driver {
 public:
  explicit Driver(Scenario scenario) : scenario_(std::move(scenario)) {}

  void Start() {
    timer_ = new QTimer(qApp);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Step(); });
    timer_->start(15);
  }

  std::vector<std::string> Pages;     // in the order shown
  std::vector<std::string> Problems;  // clipped texts, pages that did not move on
  std::vector<std::string> Shots;

 private:
  void Shoot(QWidget& widget, const std::string& name) {
    const fs::path file = ScreenshotFolder() / (scenario_.Name + "-" + name + ".png");
    widget.grab().save(QString::fromStdString(file.string()));
    Shots.push_back(file.string());
    for (const std::string& text : ClippedTexts(widget)) Problems.push_back(name + ": " + text);
  }

  static QWidget* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "XInstallMainFrm" && widget->isVisible()) return widget;
    }
    return nullptr;
  }

  static std::string VisiblePage(QWidget& window) {
    const auto* area = window.findChild<QWidget*>("PageArea");
    for (const QObject* child : area->children()) {
      const auto* page = qobject_cast<const QWidget*>(child);
      if (page != nullptr && page->isVisible()) return page->objectName().toStdString();
    }
    return {};
  }

  static void Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(name);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  static void Type(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  void Step() {
    if (auto* dialog = dynamic_cast<TXMessageForm*>(QApplication::activeModalWidget())) {
      Shoot(*dialog, "dialog");
      Problems.push_back("a question was asked: " +
                         dialog->findChild<QLabel*>("MessageLabel")->text().toStdString());
      dialog->done(mrOK);
      return;
    }
    QWidget* window = MainWindow();
    if (window == nullptr) return;
    const std::string page = VisiblePage(*window);
    if (page != page_) {
      page_ = page;
      settled_ = 0;
      acted_ = false;
      Pages.push_back(page);
      return;
    }
    // Pages that work move on by themselves: they are photographed at work.
    if (page == "DownloadPage" || page == "InstallingPage") {
      if (!acted_) Shoot(*window, page.substr(0, page.size() - 4));
      acted_ = true;
      return;
    }
    if (acted_ || ++settled_ < 3) return;
    acted_ = true;
    Act(*window, page);
  }

  void Act(QWidget& window, const std::string& page) {
    const std::string name = page.substr(0, page.size() - 4);  // without "Page"
    if (page == "WelcomePage") {
      if (scenario_.Croatian) {
        Shoot(window, "Welcome-before");
        // The language box re-texts the window at once.
        window.findChild<QComboBox*>("LocaleBox")->setCurrentIndex(1);
      }
      window.findChild<QComboBox*>("ModeBox")->setCurrentIndex(scenario_.Advanced ? 1 : 0);
    } else if (page == "ComponentsPage" && scenario_.ClearSamples) {
      auto* list = window.findChild<QTreeWidget*>("ComponentsList");
      list->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    } else if (page == "FolderPage" && !scenario_.Folder.empty()) {
      Type(window.findChild<QLineEdit*>("DestFolderEdit"), scenario_.Folder);
    } else if (page == "IconsPage" && !scenario_.Group.empty()) {
      Type(window.findChild<QLineEdit*>("StartMenuFolderEdit"), scenario_.Group);
    }
    Shoot(window, name);
    if (page == "FinishPage") {
      Click(window, "CancelBtn");  // captioned Finish
    } else if (page == "StartPage") {
      // Enter presses the default button, Install.
      QTest::keyClick(&window, Qt::Key_Return);
    } else {
      Click(window, "NextBtn");
    }
  }

  Scenario scenario_;
  QTimer* timer_ = nullptr;
  std::string page_;
  int settled_ = 0;
  bool acted_ = false;
};

Driver* driver = nullptr;

void StartDriver() {
  if (driver != nullptr) driver->Start();
}

class SetupWindow : public SetupProgram {
 protected:
  // Runs the windowed setup in this process with the driver on it.
  int RunWindowed(Driver& d, int ppi) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VELMORA_DPI", std::to_string(ppi).c_str(), 1);
    driver = &d;
    qAddPreRoutine(StartDriver);
    std::vector<std::string> arguments{"velmora-setup", "--server", ServerUrl()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int status = RunSetup(static_cast<int>(arguments.size()), argv.data());
    driver = nullptr;
    return status;
  }

  // The screenshot's size and a few pixels the artwork fixes.
  static void CheckWelcomeShot(const std::string& file, int ppi) {
    const QImage shot(QString::fromStdString(file));
    ASSERT_FALSE(shot.isNull()) << file;
    const auto s = [ppi](int n) { return ScaleLength(n, ppi); };
    EXPECT_EQ(shot.size(), QSize(s(624), s(410))) << file;
    // The middle of the background is white, the logo is drawn on it, the
    // command bar is a light grey.
    const QColor middle = shot.pixelColor(s(200), s(300));
    EXPECT_GE(middle.lightness(), 245) << file;
    const QColor logo = shot.pixelColor(s(24 + 10), s(165 + 24));
    EXPECT_LT(logo.lightness(), 200) << file;
    const QColor bar = shot.pixelColor(s(300), s(405));
    EXPECT_GE(bar.lightness(), 200) << file;
  }
};

TEST_F(SetupWindow, AdvancedModeInCroatianInstallsWhatWasChosen) {
  ServeProduct(kAnswer);
  const std::string folder = (sandbox_.Root() / "Apps" / "Corvessa").string();
  Driver d({"hr-96", 96, true, true, folder, "Corvessa Tools", true});
  ASSERT_EQ(RunWindowed(d, 96), 0);
  EXPECT_EQ(d.Pages,
            (std::vector<std::string>{"WelcomePage", "DownloadPage", "ComponentsPage", "FolderPage",
                                      "IconsPage", "StartPage", "InstallingPage", "FinishPage"}));
  EXPECT_TRUE(d.Problems.empty()) << ::testing::PrintToString(d.Problems);
  EXPECT_EQ(ReadFileBytes(fs::path(folder) / "readme.txt"), "Corvessa\n");
  EXPECT_FALSE(fs::exists(fs::path(folder) / "samples.txt")) << "the samples were cleared";
  EXPECT_TRUE(fs::is_directory(fs::path(programs_) / "Corvessa Tools"));
  CheckWelcomeShot((ScreenshotFolder() / "hr-96-Welcome-before.png").string(), 96);
  CheckWelcomeShot((ScreenshotFolder() / "hr-96-Welcome.png").string(), 96);
}

TEST_F(SetupWindow, AdvancedModeAt144PixelsPerInch) {
  ServeProduct(kAnswer);
  Driver d({"en-144", 144, false, true, "", "", false});
  ASSERT_EQ(RunWindowed(d, 144), 0);
  EXPECT_TRUE(d.Problems.empty()) << ::testing::PrintToString(d.Problems);
  EXPECT_EQ(ReadFileBytes(Installed("samples.txt")), "samples\n");
  CheckWelcomeShot((ScreenshotFolder() / "en-144-Welcome.png").string(), 144);
}

TEST_F(SetupWindow, TypicalModeGoesFromWelcomeToFinish) {
  ServeProduct(kAnswer);
  Driver d({"en-96", 96, false, false, "", "", false});
  ASSERT_EQ(RunWindowed(d, 96), 0);
  EXPECT_EQ(d.Pages, (std::vector<std::string>{"WelcomePage", "DownloadPage", "FinishPage"}));
  EXPECT_TRUE(d.Problems.empty()) << ::testing::PrintToString(d.Problems);
  EXPECT_EQ(ReadFileBytes(Installed("readme.txt")), "Corvessa\n");
  CheckWelcomeShot((ScreenshotFolder() / "en-96-Welcome.png").string(), 96);
}

// The real program in a real window under a window manager, driven from
// the keyboard only: Enter on the welcome page, Escape (Cancel, captioned
// Finish) on the finish page.
TEST_F(SetupWindow, RunsUnderAWindowManagerFromTheKeyboard) {
  ASSERT_EQ(XDisplay::Missing(true), "");
  ASSERT_NE(FindInPath("xdotool"), "") << "xdotool is not installed";
  ServeProduct(kAnswer);
  XDisplay display;
  display.Start(true);
  const auto xdotool = [](const std::string& arguments) {
    return RunCommandLine("xdotool " + arguments + " 2>&1");
  };
  std::atomic<bool> done = false;
  std::string problem;
  std::thread keys([&] {
    // The window appears with the application's title.
    const ToolResult found =
        xdotool("search --sync --onlyvisible --name 'Velmora Software Installer'");
    if (found.status != 0) {
      problem = "no window: " + found.out;
      return;
    }
    const std::string window = found.out.substr(0, found.out.find('\n'));
    xdotool("windowactivate --sync " + window);
    xdotool("key --clearmodifiers Return");
    // Once the install runs, cancelling is refused until the finish page,
    // where Escape presses Finish.
    while (!done && !fs::exists(Installed("readme.txt"))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    while (!done) {
      xdotool("windowactivate --sync " + window + " key --clearmodifiers Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  const Result r = Run(VELMORA_SETUP, {"--server", ServerUrl()});
  done = true;
  keys.join();
  EXPECT_EQ(problem, "");
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err.find("headless"), std::string::npos) << "a window, not the console: " << r.Err;
  EXPECT_EQ(ReadFileBytes(Installed("readme.txt")), "Corvessa\n");
}

TEST(SetupDialogs, EveryKindFitsItsTextsInBothLanguages) {
  const TXInstallProcess process;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  int argc = 1;
  char name[] = "velmora-setup";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  TXScreenMetrics::Initialize();
  SetApplicationTitle("Velmora Software Installer");
  StartLanguage();
  {
    TXSetupModule module;
    struct Kind {
      const TXCommandSet* Set;
      int Icon;
      bool Check;
    };
    const Kind kinds[] = {{&TXCmdOK, kIconInformation, false},
                          {&TXCmdClose, 0, false},
                          {&TXCmdOKCancel, kIconWarning, true},
                          {&TXCmdYesNo, kIconQuestion, false},
                          {&TXCmdStopContinue, kIconWarning, false},
                          {&TXCmdResumeExitSetup, kIconQuestion, false},
                          {&TXCmdRenameOverwriteCancel, kIconError, false}};
    const std::vector<TXLgHeader*>& languages = module.Languages.Available();
    for (size_t language = 0; language < languages.size(); ++language) {
      module.Languages.SelectLanguage(static_cast<int>(language));
      const std::string code = languages[language]->LgID == 9 ? "en" : "hr";
      for (const int ppi : {96, 144}) {
        TXScreenMetrics::SetPixelsPerInch(ppi);
        for (const Kind& kind : kinds) {
          TXMessageRequest request;
          // The longest of the setup's questions, with a long path in it.
          request.Text = FormatLgText(
              LgText(WordRenameQuestion),
              {"/home/user/.local/opt/Corvessa/readme.txt", "5.3.0.1", "2026-12-13 14:05"});
          request.Caption = "";
          request.Buttons = kind.Set;
          request.Icon = TXDialogIcon(kind.Icon);
          request.WithCheck = kind.Check;
          request.LinkedResult = kind.Check ? mrOK : -1;
          TXMessageForm form(request, nullptr);
          const std::string shot = fmt::format("dialog-{}-{}-{}", code, ppi, kind.Set->Name);
          form.grab().save(QString::fromStdString((ScreenshotFolder() / (shot + ".png")).string()));
          EXPECT_TRUE(ClippedTexts(form).empty())
              << shot << ": " << ::testing::PrintToString(ClippedTexts(form));
          for (const TXCommandButton& button : kind.Set->Buttons()) {
            EXPECT_NE(form.Button(button.Result)->text(), "") << shot;
          }
        }
      }
    }
  }
  ShutdownLanguage();
}

}  // namespace
}  // namespace vx::test
