// The whole page flow of the setup wizard, driven through the main window's
// buttons and the outcomes the background work posts.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "host/message_loop.h"
#include "host/paths.h"
#include "tests/wizard/wizard_test_support.h"

namespace vx {
namespace {

using test::ScriptBytes;
using test::ScriptSpec;
using Pages = std::vector<TSetupPageID>;

// Fixture for driving the whole wizard. Script builds a script with any mix of the three option
// pages. StartAdvanced binds the wizard in Advanced mode and presses Next on the welcome page.
class PageFlow : public test::WizardTest {
 protected:
  // A script offering the pages asked for. With a folder, the run creates a
  // folder in it.
  static std::string Script(bool components, bool folder, bool group) {
    ScriptSpec spec;
    // A single component is enough to make the components page appear.
    if (components) spec.Components = {{"Samples", 0, 1}};
    if (folder) {
      spec.DefaultFolderName = "<pf>Corvessa\\";
      // The "<install>data" folder gives the install run something to create, which AdvancedFlow
      // checks on disk afterwards.
      spec.Folders = {"<install>data"};
    }
    if (group) spec.DefaultGroupName = "Corvessa";
    return ScriptBytes(spec);
  }
  // From the welcome page to the first page after the download.
  void StartAdvanced(const std::string& script) {
    Download.Scripts = {script};
    Bind();
    Engine->Typical = false;  // the mode box
    Next();
  }
};

TEST_F(PageFlow, TypicalGoesFromWelcomeThroughDownloadToFinish) {
  Download.Scripts = {Script(true, true, true)};
  Download.Subtitle = "Thank you";
  Bind();
  ASSERT_EQ(Page(), spWelcome);
  // The new page is shown before the old one goes.
  EXPECT_TRUE(Engine->ViewGear->PageGear->ActivateFirst);
  EXPECT_TRUE(Window.Welcome.Visible);
  EXPECT_EQ(Window.Welcome.Host, &Window);
  EXPECT_EQ(Window.Welcome.Align, kAlignClient);
  EXPECT_EQ(Window.Welcome.Caption(kMainTitle), "Corvessa");
  EXPECT_EQ(Window.ModeBoxes, true);
  EXPECT_EQ(Window.Background, true);
  EXPECT_EQ(Window.Header, ApplicationTitle());
  EXPECT_FALSE(Window.Button("Prev").Visible);
  EXPECT_EQ(Window.Button("Next").Caption, LgText(WordWelcomeNext));
  EXPECT_EQ(Window.Button("Cancel").Caption, LgText(WordWelcomeCancel));

  Next();
  // In Typical mode no option, start or installing page is visited between the download and the
  // finish page.
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload, spFinish}));
  // Starts counts how many times the download flow was started.
  EXPECT_EQ(Download.Starts, 1);
  EXPECT_FALSE(Window.Welcome.Visible);
  EXPECT_FALSE(Window.Download.Visible);
  EXPECT_TRUE(Window.Finish.Visible);
  EXPECT_EQ(Window.ModeBoxes, false);
  EXPECT_FALSE(Window.Button("Next").Visible);
  EXPECT_EQ(Window.Button("Cancel").Caption, LgText(WordFinish));
  EXPECT_EQ(Window.Finish.Caption(kMainSubTitle), "Thank you");
  EXPECT_EQ(Window.Finish.Caption(kFinishTitle), LgText(WordFinishTitle));
  EXPECT_TRUE(Engine->Finished);
  // Besides Finished, a typical run leaves LaunchProgram set.
  EXPECT_TRUE(Engine->LaunchProgram);
  EXPECT_TRUE(Errors.Messages().empty());
}

TEST_F(PageFlow, TheDownloadPageHidesTheBoxesAndTheButtonsButCancel) {
  // Hold keeps the download from reporting, so the wizard stays on the download page.
  Download.Result = test::DownloadFlowForTest::Hold;
  Bind();
  Next();
  ASSERT_EQ(Page(), spDownload);
  EXPECT_EQ(Window.ModeBoxes, false);
  EXPECT_EQ(Window.Background, true);
  EXPECT_EQ(Window.Header, ApplicationTitle());
  EXPECT_FALSE(Window.Button("Prev").Visible);
  EXPECT_FALSE(Window.Button("Next").Visible);
  EXPECT_EQ(Window.Button("Cancel").Caption, LgText(WordCancel));
  EXPECT_TRUE(Window.Button("Cancel").Visible);
}

// Every combination of the three choices a script may offer: components,
// folder and program group. The start page always follows.
class AdvancedFlow : public PageFlow, public ::testing::WithParamInterface<int> {};

TEST_P(AdvancedFlow, ShowsTheOptionPagesThatApplyThenInstalls) {
  // The parameter's bits select the pages: 1 for components, 2 for folder, 4 for group. For
  // example, 5 gives components, icons and start, with no folder page.
  const bool components = GetParam() & 1, folder = GetParam() & 2, group = GetParam() & 4;
  StartAdvanced(Script(components, folder, group));
  Pages expected{spWelcome, spDownload};
  if (components) expected.push_back(spComponents);
  if (folder) expected.push_back(spFolder);
  if (group) expected.push_back(spIcons);
  expected.push_back(spStart);

  // Back is hidden on the first option page, shown on every later one.
  for (size_t i = 2; i < expected.size(); ++i) {
    ASSERT_EQ(Page(), expected[i]);
    EXPECT_EQ(Window.Button("Prev").Visible, i > 2) << EnumName(Page());
    EXPECT_EQ(Window.Background, false);
    EXPECT_EQ(Window.Button("Cancel").Caption, LgText(WordCancel));
    if (Page() == spStart) {
      // On the start page, Next reads Install instead of "Next >".
      EXPECT_EQ(Window.Button("Next").Caption, LgText(WordInstall));
    } else {
      EXPECT_EQ(Window.Button("Next").Caption, LgText(WordNext) + " >");
    }
    Next();
  }
  // The install run may already have finished while the loop ran.
  RunUntilPage(spFinish);
  expected.push_back(spInstalling);
  expected.push_back(spFinish);
  EXPECT_EQ(Visited, expected);
  // The data folder only exists when the folder page was offered, because only then does the
  // script list it.
  if (folder) {
    EXPECT_TRUE(
        std::filesystem::is_directory(HostPathFromScript(RunContext().InstallFolder + "data")));
  }
  EXPECT_TRUE(Errors.Messages().empty());
}

// Range(0, 8) covers all eight combinations of the three bits.
INSTANTIATE_TEST_SUITE_P(EveryChoice, AdvancedFlow, ::testing::Range(0, 8));

// Visited records every showing, returns included. That is why spIcons appears once per arrival.
TEST_F(PageFlow, BackLeadsToWhereTheUserCameFrom) {
  StartAdvanced(Script(true, false, true));
  ASSERT_EQ(Page(), spComponents);
  Next();
  ASSERT_EQ(Page(), spIcons);
  Next();
  ASSERT_EQ(Page(), spStart);
  Back();
  EXPECT_EQ(Page(), spIcons);
  EXPECT_TRUE(Window.Button("Prev").Visible);
  Back();
  EXPECT_EQ(Page(), spComponents);
  // Components is the first option page here, so Prev is hidden there.
  EXPECT_FALSE(Window.Button("Prev").Visible);
  Next();
  Next();
  Back();
  EXPECT_EQ(Page(), spIcons);
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload, spComponents, spIcons, spStart, spIcons,
                            spComponents, spIcons, spStart, spIcons}));
}

TEST_F(PageFlow, AScriptWithoutChoicesGoesFromDownloadStraightToStart) {
  StartAdvanced(Script(false, false, false));
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload, spStart}));
  // Start is the first page after the download, so it has no Prev button.
  EXPECT_FALSE(Window.Button("Prev").Visible);
}

TEST_F(PageFlow, TheModeChosenOnTheWelcomePageDecidesAfterTheDownload) {
  Download.Scripts = {Script(true, false, false)};
  Download.Result = test::DownloadFlowForTest::Hold;
  Bind();
  Next();
  ASSERT_EQ(Page(), spDownload);
  // Typical when the page was entered; the next page is asked only when the
  // flow reports, so a change of mode before that counts.
  Engine->Typical = false;
  Download.Result = test::DownloadFlowForTest::Complete;
  // Calling the flow on the download frame with Complete makes it report. RunUntilIdle then
  // delivers the posted outcome, which reads the mode as it stands at that moment.
  Download(Frame<TXInstallDownloadFrm>(spDownload));
  Loop.RunUntilIdle();
  EXPECT_EQ(Page(), spComponents);
}

TEST_F(PageFlow, CancelOnTheInstallingPageIsRefusedWhileTheRunGoesOn) {
  // Stands in for an install run that takes its time: it ends when the test
  // releases it.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  // The shared_future is copyable, so the lambda can hold the gate. The run blocks on the gate
  // until release is set.
  Engine->RunInstall = [gate](TXInstall&, const TXRunCallback&) {
    gate.wait();
    return true;
  };
  StartAdvanced(Script(false, false, false));
  // Next on the start page begins the install run.
  Next();
  ASSERT_EQ(Page(), spInstalling);
  EXPECT_EQ(Window.Header, LgText(WordInstalling) + "...");
  EXPECT_TRUE(Window.HeaderFlag);
  EXPECT_EQ(Window.ModeBoxes, false);
  EXPECT_EQ(Window.Background, true);
  // While the run is going, cancelling is off. Both Cancel and Close are refused without asking
  // anything and without closing the window.
  EXPECT_FALSE(Engine->Cancellable);
  EXPECT_FALSE(Window.Button("Cancel").Visible);
  EXPECT_FALSE(Window.Button("Prev").Visible);
  EXPECT_FALSE(Window.Button("Next").Visible);
  EXPECT_FALSE(Window.ClickCancel());
  EXPECT_FALSE(Window.RequestClose());
  EXPECT_TRUE(Dialogs.Asked.empty());
  EXPECT_EQ(Window.Closes, 0);
  release.set_value();
  // Once released, the run ends and the wizard reaches the finish page.
  RunUntilPage(spFinish);
}

TEST_F(PageFlow, CancelQuestionsOfTheDownloadAndOptionPages) {
  const struct {
    const char* name;
    bool optionPage;
    int answer;
    bool goesAhead;
  } cases[] = {
      {"download, continue", false, mrNo, false},
      {"download, stop", false, mrYes, true},
      {"option page, resume", true, mrOK, false},
      {"option page, exit setup", true, mrCancel, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine->ViewGear.reset();
    if (!c.optionPage) Download.Result = test::DownloadFlowForTest::Hold;
    StartAdvanced(Script(true, false, false));
    ASSERT_EQ(Page(), c.optionPage ? spComponents : spDownload);
    Dialogs.Asked.clear();
    Dialogs.Answers = {c.answer};
    EXPECT_EQ(Window.ClickCancel(), c.goesAhead);
    ASSERT_EQ(Dialogs.Asked.size(), 1U);
    const TXMessageRequest& asked = Dialogs.Asked[0];
    if (c.optionPage) {
      EXPECT_EQ(asked.Text, LgText(WordExitQuestion));
      EXPECT_EQ(asked.Caption, LgText(WordExitSetup));
      EXPECT_EQ(asked.Icon.Id, kIconWarning);
      EXPECT_EQ(asked.Buttons, &TXCmdResumeExitSetup);
      EXPECT_EQ(asked.DefaultResult, mrOK);
      EXPECT_EQ(asked.Word, WordExitQuestion);
    } else {
      EXPECT_EQ(asked.Text, LgText(WordStopQuestion));
      EXPECT_EQ(asked.Caption, "");
      EXPECT_EQ(asked.Icon.Id, kIconQuestion);
      EXPECT_EQ(asked.Buttons, &TXCmdStopContinue);
      EXPECT_EQ(asked.DefaultResult, mrNo);
      EXPECT_EQ(asked.Word, WordStopQuestion);
    }
    // Going ahead ends the application; the wizard stays where it was.
    EXPECT_EQ(Loop.RunUntilIdle(), c.goesAhead ? std::optional<int>(0) : std::nullopt);
    EXPECT_EQ(Page(), c.optionPage ? spComponents : spDownload);
    Download.Result = test::DownloadFlowForTest::Complete;
  }
}

TEST_F(PageFlow, ClosingTheWindowAsksLikeCancelExceptOnTheWelcomeAndFinishPages) {
  Download.Scripts = {Script(false, false, false)};
  Download.Result = test::DownloadFlowForTest::Hold;
  Bind();
  // On the welcome page, a close request is allowed without a question. Closes counts actual
  // closings, and it is still 0 here.
  EXPECT_TRUE(Window.RequestClose());  // welcome: no question
  EXPECT_EQ(Window.Closes, 0);
  EXPECT_TRUE(Window.ClickCancel());  // the welcome page's Cancel closes the window
  EXPECT_EQ(Window.Closes, 1);
  Next();
  // On the download page the close asks the stop question. The answer mrNo keeps the setup going
  // and refuses the close.
  Dialogs.Answers = {mrNo};
  EXPECT_FALSE(Window.RequestClose());
  EXPECT_EQ(Dialogs.Asked.size(), 1U);
  // While the work cannot be cancelled the question is not even asked.
  Engine->Cancellable = false;
  EXPECT_FALSE(Window.ClickCancel());
  EXPECT_EQ(Dialogs.Asked.size(), 1U);
  Engine->Cancellable = true;
  // Reporting in Typical mode runs the install and moves on to the finish page.
  test::DownloadFlowForTest::Report(*Engine);  // Typical: the install has run
  Loop.RunUntilIdle();
  ASSERT_EQ(Page(), spFinish);
  EXPECT_TRUE(Window.RequestClose());
  EXPECT_TRUE(Window.ClickCancel());
  EXPECT_EQ(Window.Closes, 2);
  // The finish page closes without asking, so only the single question from the download page was
  // ever asked.
  EXPECT_EQ(Dialogs.Asked.size(), 1U);
}

TEST_F(PageFlow, TheEngineRefusesACancelRequestWhileItsWorkCannotBeCancelled) {
  Bind();
  Engine->Cancellable = false;
  // RequestCancel follows the engine's Cancellable flag directly.
  EXPECT_FALSE(RequestCancel(*Engine));
  Engine->Cancellable = true;
  EXPECT_TRUE(RequestCancel(*Engine));
}

TEST_F(PageFlow, ARetryRebuildsTheOptionPagesFromTheNewScript) {
  ScriptSpec first;
  first.Apps = {{"Alpha", 1}, {"Beta", 2}};
  StartAdvanced(ScriptBytes(first));
  ASSERT_EQ(Page(), spComponents);
  ASSERT_EQ(Window.Components.Groups.size(), 2U);
  auto& components = Frame<TXInstallComponentsFrm>(spComponents);
  // Beta is unticked so that the test can show this choice is not carried over into the new
  // script.
  ASSERT_TRUE(components.SetChecked(1, -1, false));

  // The download flow asks for a retry: back to the welcome page, which
  // starts a new setup cycle.
  ScriptSpec second;
  second.Apps = {{"Gamma", 1}};
  second.Components = {{"Extras", 1, 3}};
  Download.Scripts = {ScriptBytes(second)};
  // The retry notification brings back the welcome page. There, the old script's items have been
  // cleared, as AppItems shows.
  Engine->PostToView(MakeNotification<TXInstallRetryAspect>());
  Loop.RunUntilIdle();
  ASSERT_EQ(Page(), spWelcome);
  EXPECT_EQ(Engine->Script->AppItems.Count(), 0);
  Next();
  ASSERT_EQ(Page(), spComponents);
  // Fills reaching 2 shows the list was filled again from the new script. Its application and
  // component come in ticked, whatever was unticked before.
  EXPECT_EQ(Window.Components.Fills, 2);
  ASSERT_EQ(Window.Components.Groups.size(), 1U);
  EXPECT_EQ(Window.Components.Groups[0].App.Title, "Gamma");
  EXPECT_TRUE(Window.Components.Groups[0].App.Checked);
  ASSERT_EQ(Window.Components.Groups[0].Children.size(), 1U);
  EXPECT_TRUE(Window.Components.Groups[0].Children[0].Checked);
}

TEST_F(PageFlow, AFailedDownloadReturnsToTheWelcomePage) {
  Download.Result = test::DownloadFlowForTest::Retry;
  Bind();
  Next();
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload, spWelcome}));
  EXPECT_EQ(Window.ModeBoxes, true);
}

TEST_F(PageFlow, ARestartedSetupGoesOnToTheDownloadByItselfOnce) {
  const std::filesystem::path backup = Box.Root() / "old setup" / "setup_bkp";
  std::filesystem::create_directories(backup.parent_path());
  test::WriteScript(backup, "old");
  // The command line sets Advanced mode, language 26 and the old setup's backup file. Bind applies
  // all three and deletes the backup.
  Engine->Params =
      std::make_unique<TNxParams>("setup -mode:a -lg:26 -d:\"" + backup.string() + "\"");
  Download.Result = test::DownloadFlowForTest::Hold;
  Bind();
  EXPECT_FALSE(Engine->Typical);
  EXPECT_EQ(Engine->CurrentLgID(), 26);
  EXPECT_FALSE(std::filesystem::exists(backup));
  // The move on waits for the next turn of the loop.
  EXPECT_EQ(Page(), spWelcome);
  Loop.RunUntilIdle();
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload}));
  // Params is emptied once used, so a later return to the welcome page does not move on by itself.
  EXPECT_TRUE(Engine->Params->Values.empty());

  // Back on the welcome page the setup waits for the user.
  Engine->PostToView(MakeNotification<TXInstallRetryAspect>());
  Loop.RunUntilIdle();
  // After the retry the wizard stays on the welcome page. No automatic download follows.
  EXPECT_EQ(Visited, (Pages{spWelcome, spDownload, spWelcome}));
}

TEST_F(PageFlow, AnExceptionInAPageHandlerReachesTheLoopAndTheWizardGoesOn) {
  StartAdvanced(Script(true, true, false));
  ASSERT_EQ(Page(), spComponents);
  ASSERT_TRUE(Frame<TXInstallComponentsFrm>(spComponents).SetChecked(0, 0, false));
  // FailNextShow makes the folder view throw once when shown. The error goes to Errors through the
  // loop instead of stopping the wizard.
  Window.Folder.FailNextShow = true;
  Next();
  EXPECT_EQ(Errors.Messages(), (std::vector<std::string>{"the folder cannot be shown"}));
  // The folder page is current, the components page has gone.
  EXPECT_EQ(Page(), spFolder);
  EXPECT_FALSE(Window.Components.Visible);
  // Even though showing failed, the folder page is current and its Prev button is set.
  EXPECT_TRUE(Window.Button("Prev").Visible);

  Back();
  EXPECT_EQ(Page(), spComponents);
  EXPECT_TRUE(Window.Components.Visible);
  EXPECT_FALSE(Window.Components.Groups.empty());
  // The earlier untick of Help is still there on return.
  EXPECT_FALSE(Frame<TXInstallComponentsFrm>(spComponents).Groups()[0].Children[0].Checked);
  Next();
  EXPECT_EQ(Page(), spFolder);
  EXPECT_TRUE(Window.Folder.Visible);
  EXPECT_EQ(Window.Folder.Folder, ExpandPathMacros("<pf>Corvessa\\"));
  Next();
  EXPECT_EQ(Page(), spStart);
  // The second showing of the folder page succeeds, so only the first failure was reported.
  EXPECT_EQ(Errors.Messages().size(), 1U);
}

}  // namespace
}  // namespace vx
