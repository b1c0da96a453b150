// The installing page runs the install script on a worker thread and shows
// its progress; its outcome decides whether the wizard goes on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tests/wizard/wizard_test_support.h"

namespace vx {
namespace {

class WorkingPages : public test::WizardTest {
 protected:
  // Advanced mode with a script without choices: download, start, and on
  // to the installing page, which starts the run.
  void ToInstalling() {
    Download.Scripts = {test::ScriptBytes({})};
    Bind();
    Engine->Typical = false;
    Next();
    ASSERT_EQ(Page(), spStart);
    Next();
  }
};

TEST_F(WorkingPages, InstallingShowsTheRunsProgressAndGoesOnToFinish) {
  // Stands in for the install run with progress values of our choosing.
  std::thread::id runThread;
  const TXInstall* runScript = nullptr;
  Engine->RunInstall = [&](TXInstall& script, const TXRunCallback& callback) {
    runThread = std::this_thread::get_id();
    runScript = &script;
    callback(isFile, 25, "a");
    callback(isFile, 50, "b");
    callback(isFile, 150, "c");  // more than the whole counts as the whole
    return false;                // an aborted run has told the user itself: the wizard goes on
  };
  ToInstalling();
  RunUntilPage(spFinish);
  EXPECT_NE(runThread, std::this_thread::get_id());
  EXPECT_EQ(runScript, Engine->Script.get());
  // 2 % when the run starts, then the run's share of the remaining 98 %.
  EXPECT_EQ(Window.Installing.Positions, (std::vector<uint32_t>{0, 20, 265, 510, 1000}));
  EXPECT_EQ(Window.Installing.Style, 0);
  EXPECT_EQ(Window.Installing.Caption(kWorkingTitle), LgText(WordInstallProgress) + "...");
  EXPECT_EQ(Window.Installing.Caption(kMainSubTitle), LgText(WordInstallDone));
  EXPECT_EQ(Window.Installing.Caption(kMainTitle), "Corvessa");
  EXPECT_FALSE(Engine->Cancellable);
  EXPECT_TRUE(Errors.Messages().empty());
}

TEST_F(WorkingPages, ARunThatRaisesStaysOnTheInstallingPageAndMayBeLeft) {
  // Stands in for an install run that fails outright (the run itself turns
  // item failures into messages and answers).
  Engine->RunInstall = [](TXInstall&, const TXRunCallback&) -> bool {
    throw std::runtime_error("disk full");
  };
  ToInstalling();
  RunUntil([this] { return Window.Button("Cancel").Visible; });
  EXPECT_EQ(Page(), spInstalling);
  EXPECT_EQ(Window.Installing.Caption(kMainSubTitle), "FAILED disk full");
  EXPECT_EQ(Window.Button("Cancel").Caption, LgText(WordFinish));
  EXPECT_FALSE(Window.Button("Next").Visible);
  EXPECT_FALSE(Engine->Finished);
  // The run is over: the wizard can be closed without a question.
  EXPECT_TRUE(Window.RequestClose());
  EXPECT_TRUE(Window.ClickCancel());
  EXPECT_EQ(Window.Closes, 1);
  EXPECT_TRUE(Dialogs.Asked.empty());
  EXPECT_TRUE(Errors.Messages().empty());
}

TEST_F(WorkingPages, TheDownloadPageStartsTheDownloadFlowOnceItIsShown) {
  Download.Result = test::DownloadFlowForTest::Hold;
  Bind();
  Window.Download.SetCaption(kMainSubTitle, "earlier result");
  Next();
  EXPECT_EQ(Download.Starts, 1);
  EXPECT_EQ(Window.Download.Caption(kMainSubTitle), "");
  EXPECT_EQ(Window.Download.Caption(kMainTitle), "Corvessa");

  // A setup without a download flow cannot go on; the user is told.
  Engine->StartDownload = nullptr;
  Engine->PostToView(MakeNotification<TXInstallRetryAspect>());
  Loop.RunUntilIdle();
  Next();
  EXPECT_EQ(Errors.Messages(), (std::vector<std::string>{"the setup has no download flow"}));
  EXPECT_EQ(Page(), spDownload);
}

}  // namespace
}  // namespace vx
