// The console main window drives the real wizard pages: it prints what they
// show, answers them from the run's choices and presses on to the end.
#include "ui/console/console_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/paths.h"
#include "tests/wizard/wizard_test_support.h"
#include "ui/console/console_output.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The install run as the option pages leave it: what it reads from the run
// context.
struct RunSeen {
  bool Ran = false;
  std::string Folder;
  std::string Group;
  bool DesktopShortcut = false;
  // Indexes of the ticked entries: in Product the application is 0, Help is 1 and Samples is 2.
  TXComponentSet Components;
};

class ConsoleWindow : public test::LoopFixture, public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  ConsoleWindow() {
    StartLanguage();
    test::LoadEnglishWords();
    SetApplicationTitle("Velmora Software Installer");
    // Resets the global run context, so choices left by an earlier test cannot reach this one.
    RunContext() = TXRunContext{};
    Engine = New<TXInstallWizardEngine>();
    Engine->ProductName = "Corvessa";
    Engine->Params = std::make_unique<TNxParams>("setup");
    // std::ref makes the engine call the fixture's own Download object, so its Starts count and
    // scripts stay readable after the run.
    Engine->StartDownload = std::ref(Download);
    // What the install run would read; the disk is the setup program's
    // tests' business.
    Engine->RunInstall = [this](TXInstall&, const TXRunCallback& callback) {
      const TXRunContext& context = RunContext();
      Seen = {true, context.InstallFolder, context.GroupName, context.CreateDesktopShortcut,
              context.SelectedComponents};
      // The last item's report is not the whole: a run reports each item
      // before it runs.
      for (int percent : {40, 20, 90}) callback(isFile, percent, "");
      return true;
    };
  }
  // Joins worker threads first, then frees the engine and the window, and shuts the language down
  // last.
  ~ConsoleWindow() override {
    NxJoinWorkers();
    Engine.reset();
    Window.reset();
    ShutdownLanguage();
  }

  // Binds a console window with the choices and runs the wizard until the
  // window ends it.
  void Run(TXConsoleChoices choices) {
    // A new window is made on each call; the choices are moved into it, which is why Run takes
    // them by value.
    Window = std::make_unique<TXConsoleMainWindow>(Out, std::move(choices));
    Window->Bind(*Engine, Languages);
    Engine->ViewGear = New<TXInstallViewGear>(static_cast<IXEngine*>(Engine.get()));
    Engine->ViewGear->Bind(*Engine);
    // A 30 second timer quits the loop with 1, so a wizard that never ends fails the check below
    // instead of hanging the test.
    Loop.StartTimer(30s, [this] { Loop.PostQuit(1); });
    EXPECT_EQ(Loop.Run(), 0) << "the wizard did not end";
    // Waits for work on other threads to finish before the test inspects the engine and the
    // printed text.
    NxJoinWorkers();
  }

  // The lines printed, the sandbox's root written as <root>.
  Lines Printed() const {
    Lines lines;
    std::istringstream in(Text.str());
    const std::string root = Box.Root().string();
    for (std::string line; std::getline(in, line);) {
      // Only the first occurrence in each line is replaced; with the root /tmp/x, the line "
      // /tmp/x/opt/Corvessa" becomes "  <root>/opt/Corvessa".
      if (const size_t at = line.find(root); at != std::string::npos)
        line.replace(at, root.size(), "<root>");
      lines.push_back(line);
    }
    return lines;
  }

  // A product with one required application, two components and every
  // choice.
  static std::string Product() {
    test::ScriptSpec spec;
    spec.Apps = {{"Corvessa", 0, true}};
    spec.Components = {{"Help", 0, 1}, {"Samples", 0, 2}};
    spec.DefaultFolderName = "<pf>Corvessa";
    spec.DefaultGroupName = "Corvessa";
    return test::ScriptBytes(spec);
  }

  test::Sandbox Box;
  TXHostSystem Host;
  TXEngineMacros Macros;
  test::ApplicationErrorRecorder Errors;
  test::AnswerDialogsForTest Dialogs;
  test::DownloadFlowForTest Download;
  TXAppWizard Languages;
  std::ostringstream Text;
  // Not a terminal, so each progress bar ends up as a line of its own that the tests can compare.
  TXConsoleOutput Out{Text, false};
  RunSeen Seen;
  std::unique_ptr<TXConsoleMainWindow> Window;
  std::unique_ptr<TXInstallWizardEngine> Engine;
};

TEST_F(ConsoleWindow, TypicalRunPressesThroughToTheFinishPage) {
  // An empty spec in a typical run: the wizard goes from the welcome page straight to the finish
  // page, without option pages.
  Download.Scripts = {test::ScriptBytes({})};
  Run({});
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Completed);
  EXPECT_EQ(Download.Starts, 1);
  EXPECT_EQ(Printed(), (Lines{"== Velmora Software Installer ==", "Corvessa", "Mode: Typical",
                              "[Next >]", "Setup Complete", "[Finish]"}));
  EXPECT_TRUE(Errors.Messages().empty());
}

TEST_F(ConsoleWindow, AdvancedRunAnswersTheOptionPagesFromTheChoices) {
  Download.Scripts = {Product()};
  // A folder inside the sandbox, so Printed writes it with <root> and nothing outside the sandbox
  // is named.
  const std::string folder = Box.HostPath("apps/Corvessa").string();
  TXConsoleChoices choices;
  choices.Typical = false;
  choices.Folder = folder;
  choices.Group = "Tools";
  choices.Components = {"samples"};
  choices.DesktopShortcut = true;
  Run(choices);
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Completed);
  ASSERT_TRUE(Seen.Ran);
  // The run context holds the folder with the script delimiter appended, as the trailing backslash
  // in the settings summary shows.
  EXPECT_EQ(Seen.Folder, WithScriptDelim(folder));
  EXPECT_EQ(Seen.Group, "Tools");
  EXPECT_TRUE(Seen.DesktopShortcut);
  // Index 0, the required application, is included along with Samples at index 2.
  EXPECT_EQ(Seen.Components, (TXComponentSet{0, 2}));
  // The choices are taken on the pages, and the installing page's bar
  // never goes back and is full once the run has completed.
  EXPECT_EQ(Printed(), (Lines{"== Velmora Software Installer ==",
                              "Corvessa",
                              "Mode: Advanced",
                              "[Next >]",
                              "Select Components",
                              "  [x] Corvessa (required)",
                              "    [x] Help",
                              "    [x] Samples",
                              "  -> Corvessa, Samples",
                              "[Next >]",
                              "Select Destination Folder",
                              "Setup will install Corvessa 5 in the following folder.",
                              "  <root>/opt/Corvessa",
                              "  -> <root>/apps/Corvessa",
                              "[Next >]",
                              "Select Start Menu Folder",
                              "Setup will add program icons to the Start Menu Folder listed below.",
                              "  Start Menu Folder: Corvessa",
                              "  -> Tools",
                              "  -> [x] Create Desktop Shortcut",
                              "[Next >]",
                              "Install",
                              "Current Settings:",
                              "  Destination Folder:",
                              "    <root>/apps/Corvessa\\",
                              "  Start Menu Folder:",
                              "    Tools",
                              "  Components:",
                              "    - Corvessa",
                              "    - Samples",
                              "    Create Desktop Shortcut",
                              "[Install]",
                              "== Installing... ==",
                              "Installing files...",
                              "[########            ]  41 %",
                              "[##################  ]  90 %",
                              "[####################] 100 %",
                              "The installation is complete.",
                              "Setup Complete",
                              "[Finish]"}));
}

TEST_F(ConsoleWindow, AComponentNamedByIndexTicksItsApplicationToo) {
  Download.Scripts = {Product()};
  TXConsoleChoices choices;
  choices.Typical = false;
  // "1" names an entry by its index. Help is ticked along with its application, both in the run
  // context and in the engine's ChosenItems.
  choices.Components = {"1"};
  Run(choices);
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Completed);
  EXPECT_EQ(Seen.Components, (TXComponentSet{0, 1}));
  EXPECT_EQ(Engine->ChosenItems, (std::vector<std::string>{"Corvessa", "Help"}));
}

TEST_F(ConsoleWindow, AComponentTheProductLacksEndsTheRunAsAUsageProblem) {
  Download.Scripts = {Product()};
  TXConsoleChoices choices;
  choices.Typical = false;
  // Help exists but Manuals does not; the run ends before the install, and the message lists every
  // name the product offers.
  choices.Components = {"Help", "Manuals"};
  Run(choices);
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Failed);
  EXPECT_TRUE(Window->UsageProblem());
  EXPECT_EQ(Window->Problem(),
            "the product has no application or component \"Manuals\" (it offers: Corvessa, Help, "
            "Samples)");
  EXPECT_FALSE(Seen.Ran);
}

TEST_F(ConsoleWindow, BackOnTheWelcomePageAfterAFailedDownloadEndsTheRun) {
  Download.Result = test::DownloadFlowForTest::Retry;
  Run({});
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Failed);
  EXPECT_EQ(Download.Starts, 1) << "a headless run does not start over";
  EXPECT_FALSE(Window->UsageProblem());
  EXPECT_EQ(Printed(), (Lines{"== Velmora Software Installer ==", "Corvessa", "Mode: Typical",
                              "[Next >]", "Corvessa"}));
}

TEST_F(ConsoleWindow, AnInstallRunThatFailsEndsTheRunWithItsMessage) {
  Download.Scripts = {test::ScriptBytes({})};
  // Stands in for an install run that fails outright.
  Engine->RunInstall = [](TXInstall&, const TXRunCallback&) -> bool {
    // The thrown message reaches the window's Problem prefixed with FAILED, and it is not counted
    // as a usage problem.
    throw std::runtime_error("disk full");
  };
  TXConsoleChoices choices;
  choices.Typical = false;
  Run(choices);
  EXPECT_EQ(Engine->Exit(), TXSetupExit::Failed);
  EXPECT_EQ(Window->Problem(), "FAILED disk full");
  EXPECT_FALSE(Window->UsageProblem());
}

TEST_F(ConsoleWindow, TheFinishPrintsTheLinkAndStartsTheProgramOnlyWhenAsked) {
  // Two rounds share one fixture; the end of each round replaces the engine and window and clears
  // the text.
  for (const bool launch : {false, true}) {
    SCOPED_TRACE(launch ? "launch" : "no launch");
    test::ScriptSpec spec;
    // Each round uses its own fifo path. Only the launch round opens a reader on it, and the
    // started program writes to that path.
    const std::filesystem::path fifo = Box.HostPath(launch ? "launched" : "unused");
    const std::filesystem::path program = Box.HostPath("corvessa");
    test::WriteScript(program, "#!/bin/sh\necho started > '" + fifo.string() + "'\n");
    spec.Apps = {{"Corvessa", 0, false, {}, program.string()}};
    Download.Scripts = {test::ScriptBytes(spec)};
    Engine->StartDownload = [this](TXInstallDownloadFrm& page) {
      Engine->ResultLink = "https://corvessa.example/welcome";
      Download(page);
    };
    std::optional<test::FifoReader> started;
    if (launch) started.emplace(fifo);
    TXConsoleChoices choices;
    choices.Launch = launch;
    Run(choices);
    // Called directly after the run, so the finish page's last line can be read from Printed.
    Window->FinishWizard();
    EXPECT_EQ(Printed().back(),
              launch ? "Starting <root>/corvessa" : "Link: https://corvessa.example/welcome");
    // Printed, not opened.
    EXPECT_EQ(Engine->ResultLink, "");
    EXPECT_EQ(Engine->LaunchProgram, launch);
    if (started) {
      // Reading the fifo waits for the program's echo, which shows the program really started.
      EXPECT_EQ(started->ReadAll(), "started\n");
    }
    // A fresh window and engine for the next round.
    Engine = New<TXInstallWizardEngine>();
    Engine->ProductName = "Corvessa";
    Engine->Params = std::make_unique<TNxParams>("setup");
    Engine->StartDownload = std::ref(Download);
    Window.reset();
    // Clears the text, so the next round's Printed sees only its own lines.
    Text.str({});
  }
}

}  // namespace
}  // namespace vx
