// The check for running applications against real ones: a process holding
// the application's mutex and owning a window on the tests' own X server.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/words.h"
#include "host/windows.h"
#include "install/install_run.h"
#include "tests/host/x_display.h"
#include "tests/install/install_run_support.h"

namespace vx::test {
namespace {

// A running copy of the application: a real process holding the
// application's mutex and owning a window on the tests' own X server.
class RunningApplication : public InstallRunTest {
 protected:
  void SetUp() override {
    InstallRunTest::SetUp();
    const std::string missing = XDisplay::Missing(false);
    if (!missing.empty()) GTEST_SKIP() << missing;
    display_.Start(false);
    TXUIAppItem& app = App("Corvessa", 0);
    app.Mutex = "Corvessa.Running";
    app.MutexTitle = "Corvessa";
    Folder("<ui>");
    Folder("<install>plugins");
    app_ = StartChild({VELMORA_X_TEST_CLIENT, "window", "Corvessa Main", "Corvessa", "--mutex",
                       "Corvessa.Running"});
    ASSERT_EQ(ReadLine(app_.Out), "ready");
    windows_ = OpenWindowSystem();
    options_.Windows = windows_.get();
  }
  void TearDown() override {
    if (app_.Pid > 0) {
      ::kill(app_.Pid, SIGKILL);
      FinishChild(app_);
    }
    display_.Stop();
    InstallRunTest::TearDown();
  }

  XDisplay display_;
  Child app_;
  std::unique_ptr<INxWindowSystem> windows_;
  TXRunOptions options_;
};

TEST_F(RunningApplication, IsAskedToCloseAndTheRunGoesOnOnceItHas) {
  script_->AppItems.Items(0).WndTitle = "Other window\r\nCorvessa Main";
  std::vector<std::string> progress;
  options_.CloseWait = std::chrono::minutes(2);  // the wait ends when the mutex goes
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(InstallRun(
      *script_,
      [&](TXUISection section, int32_t percent, const std::string& target) {
        if (section == isTemp) progress.push_back(std::to_string(percent) + " " + target);
      },
      options_));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(1));
  EXPECT_EQ(ReadLine(app_.Out), "close");
  EXPECT_EQ(progress, std::vector<std::string>{"1 Closing Corvessa"});
  EXPECT_TRUE(questions_.Messages.empty());
  EXPECT_TRUE(fs::is_directory(Installed("plugins")));
}

TEST_F(RunningApplication, IsAskedAboutUntilTheUserCancelsAndThenNothingRuns) {
  // No window title: nothing asks it to close, and it keeps running.
  const int itemsBefore = script_->Items.Count();
  EXPECT_FALSE(InstallRun(*script_, {}, options_));
  // Unattended, the question is answered OK until the repeat limit cancels.
  ASSERT_EQ(questions_.Messages.size(), TXScriptedDialogs::kDefaultRepeatLimit + 1u);
  for (const auto& seen : questions_.Messages) {
    EXPECT_EQ(seen.Request.Word, WordApplicationRunning);
    EXPECT_EQ(seen.Request.Text,
              "Corvessa is running. Please close Corvessa, then click OK to continue, or click "
              "Cancel to cancel the installation.");
    EXPECT_EQ(seen.Request.Caption, "Application Running");
    EXPECT_EQ(seen.Request.Icon.Id, kIconWarning);
    EXPECT_EQ(seen.Request.Buttons, &TXCmdOKCancel);
    EXPECT_EQ(seen.Request.DefaultResult, mrOK);
  }
  EXPECT_EQ(questions_.Messages.back().Result, mrCancel);
  EXPECT_EQ(script_->Items.Count(), itemsBefore);  // no Uninstall entry appended
  EXPECT_FALSE(fs::exists(Installed("plugins")));
  EXPECT_FALSE(fs::exists(UndoFolder()));
}

TEST_F(RunningApplication, ThatEndsWhileTheQuestionIsShownLetsTheRunGoOn) {
  dialogs_.SetAnswer(WordApplicationRunning, "OK");
  // The user closes the application, then answers OK.
  class ClosesFirst : public IXDialogs {
   public:
    explicit ClosesFirst(Child& app, IXDialogs& answers) : app_(app), answers_(answers) {}
    TXMessageAnswer ShowMessage(const TXMessageRequest& request) override {
      if (app_.Pid > 0) {
        ::kill(app_.Pid, SIGTERM);
        FinishChild(app_);
        app_.Pid = -1;
      }
      return answers_.ShowMessage(request);
    }
    std::optional<std::string> ShowInputBox(const std::string&, const std::string&,
                                            const std::string&) override {
      return std::nullopt;
    }

   private:
    Child& app_;
    IXDialogs& answers_;
  } user(app_, dialogs_);
  InstallDialogs(&user);
  EXPECT_TRUE(InstallRun(*script_, {}, options_));
  EXPECT_EQ(questions_.Messages.size(), 1u);
  EXPECT_TRUE(fs::is_directory(Installed("plugins")));
}

}  // namespace
}  // namespace vx::test
