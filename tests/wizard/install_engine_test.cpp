// The wizard engine: one setup cycle's values, the script it proposes
// folders, groups and components from, the command line of a restart, and
// what happens when the wizard closes.
#include "wizard/install_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "host/path_macros.h"
#include "host/shell.h"
#include "tests/host/binary_fixtures.h"
#include "tests/wizard/wizard_test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ScriptBytes;
using test::ScriptSpec;

class InstallEngine : public test::WizardTest {
 protected:
  // Loads a fresh script built from the spec and turns a failed load into a test failure carrying
  // the engine's last error code and text, so each case can simply assert the result.
  bool Load(const ScriptSpec& spec) {
    TXRawStringStream stream(ScriptBytes(spec));
    const bool ok = Engine->LoadScript(stream);
    if (!ok) ADD_FAILURE() << "error " << LastErrorCode() << " " << LastErrorText();
    return ok;
  }
};

TEST_F(InstallEngine, ResetStartsANewCycleAndTellsThePages) {
  TXRunContext& context = RunContext();
  ASSERT_TRUE(Load({}));
  Engine->ChosenItems = {"Corvessa"};
  Engine->ResultTitle = "t";
  Engine->ResultSubtitle = "s";
  Engine->ResultLink = "l";
  Engine->LaunchProgram = Engine->Finished = true;
  Engine->Cancellable = false;
  // Each value is moved away from its starting state, so that the reset's clearing of each one
  // shows.
  context.InstallFolder = context.GroupName = context.OldFolder = "x";
  context.ReinstallFolder = context.UndoFolder = context.OldVersion = "x";
  context.CreateDesktopShortcut = true;
  context.SelectedComponents.Include(7);
  Engine->SetCurrentLgID(26);
  test::TXRecorder pages;
  Engine->Subscribe(TXInstallInitAspect::StaticClass(), pages.Method());

  // Reset clears the script's items, the chosen items, the results and the run context, makes the
  // run cancellable again and notifies the init-aspect subscribers once.
  Engine->Reset();
  EXPECT_EQ(Engine->Script->AppItems.Count(), 0);
  EXPECT_TRUE(Engine->ChosenItems.empty());
  EXPECT_EQ(Engine->ResultTitle + Engine->ResultSubtitle + Engine->ResultLink, "");
  EXPECT_FALSE(Engine->LaunchProgram);
  EXPECT_FALSE(Engine->Finished);
  EXPECT_TRUE(Engine->Cancellable);
  EXPECT_EQ(context.InstallFolder + context.GroupName + context.OldFolder, "");
  EXPECT_EQ(context.ReinstallFolder + context.UndoFolder + context.OldVersion, "");
  EXPECT_FALSE(context.CreateDesktopShortcut);
  // After a reset the selected components hold only component 0.
  EXPECT_EQ(context.SelectedComponents, TXComponentSet{0});
  EXPECT_EQ(Engine->CurrentLgID(), 26);  // the language stays
  EXPECT_EQ(pages.Seen, (std::vector<std::string>{"TXInstallInitAspect"}));
  // Unsubscribed before the local recorder goes out of scope, so that the engine no longer refers
  // to it.
  Engine->UnsubscribeObject(static_cast<const TObject*>(&pages));
}

TEST_F(InstallEngine, LoadScriptProposesFolderGroupAndShortcut) {
  const std::string pf = ExpandPathMacros("<pf>");
  // A default folder gains a trailing backslash once its macro is expanded, and an installed
  // copy's reinstall folder wins over the script's default.
  const struct {
    const char* name;
    std::string reinstall, defaultFolder, defaultGroup;
    bool showShortcut;
    std::string folder, group;
    bool shortcut;
  } cases[] = {
      {"default folder", "", "<pf>Corvessa", "", true, pf + "Corvessa\\", "earlier", false},
      {"installed copy", "/srv/Corvessa", "<pf>Corvessa\\", "", true, "/srv/Corvessa\\", "earlier",
       false},
      // No folder at all stays empty rather than naming the root.
      {"no folder", "", "", "", true, "", "earlier", false},
      {"group", "", "", "Corvessa", true, "", "Corvessa", true},
      {"group without shortcut", "", "", "Corvessa", false, "", "Corvessa", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXRunContext& context = RunContext();
    // Set before each load, so the cases show Load keeping the earlier group when the script names
    // none, and turning the shortcut on only when the script has a group and shows the shortcut.
    context.GroupName = "earlier";
    context.CreateDesktopShortcut = false;
    context.ReinstallFolder = c.reinstall;
    ScriptSpec spec;
    spec.DefaultFolderName = c.defaultFolder;
    spec.DefaultGroupName = c.defaultGroup;
    spec.ShowShortcut = c.showShortcut;
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(context.InstallFolder, c.folder);
    EXPECT_EQ(context.GroupName, c.group);
    EXPECT_EQ(context.CreateDesktopShortcut, c.shortcut);
  }
}

// A failed load discards the script that was loaded before it rather than keeping it, and merging
// the same failed input also answers false.
TEST_F(InstallEngine, AScriptThatDoesNotLoadLeavesAnEmptyScript) {
  ASSERT_TRUE(Load({}));
  TXRawStringStream garbage(std::string("not a script at all"));
  EXPECT_FALSE(Engine->LoadScript(garbage));
  EXPECT_EQ(Engine->Script->AppItems.Count(), 0);
  EXPECT_FALSE(Engine->MergeScript(garbage));
}

// Component 0 and "All", which has no language, are always selected; "English" (9) and "Croatian"
// (26) join only on a matching current language, so -1 and 7 select just 0 and 1.
TEST_F(InstallEngine, ComponentsAreSelectedByLanguage) {
  ScriptSpec spec;
  spec.Components = {{"All", 0, 1}, {"English", 0, 2, 9}, {"Croatian", 0, 3, 26}};
  const struct {
    int32_t lgID;
    TXComponentSet selected;
  } cases[] = {{9, {0, 1, 2}}, {26, {0, 1, 3}}, {-1, {0, 1}}, {7, {0, 1}}};
  for (const auto& c : cases) {
    Engine->SetCurrentLgID(c.lgID);
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(RunContext().SelectedComponents, c.selected) << c.lgID;
  }
}

// Merging adds the extra script's items without dropping the loaded ones and selects the new
// component 4 next to 0, which makes a components choice appear.
TEST_F(InstallEngine, MergeScriptAddsTheItemsAndSelectsTheirComponents) {
  ASSERT_TRUE(Load({}));
  EXPECT_FALSE(Engine->HasComponentsChoice());
  ScriptSpec extra;
  extra.Components = {{"Extras", 0, 4}};
  TXRawStringStream stream(ScriptBytes(extra));
  ASSERT_TRUE(Engine->MergeScript(stream));
  EXPECT_EQ(Engine->Script->ComponentItems().size(), 1U);
  EXPECT_EQ(RunContext().SelectedComponents, (TXComponentSet{0, 4}));
  EXPECT_TRUE(Engine->HasComponentsChoice());
}

TEST_F(InstallEngine, ChoicesTheScriptOffers) {
  const struct {
    int apps, components;
    std::string folder, group;
    bool componentsChoice, folderChoice, groupChoice;
  } cases[] = {
      {1, 0, "", "", false, false, false},
      {1, 1, "", "", true, false, false},
      {2, 0, "<pf>C", "", true, true, false},
      {0, 1, "", "G", false, false, true},
  };
  // One app alone offers nothing; a component beside it, or a second app, offers a components
  // choice, but a component with no app does not; a default folder offers a folder choice and a
  // default group a group choice.
  for (const auto& c : cases) {
    ScriptSpec spec;
    spec.Apps.clear();
    for (int i = 0; i < c.apps; ++i) spec.Apps.push_back({"App", static_cast<uint8_t>(i)});
    for (int i = 0; i < c.components; ++i) spec.Components.push_back({"Part", 0, 1});
    spec.DefaultFolderName = c.folder;
    spec.DefaultGroupName = c.group;
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(Engine->HasComponentsChoice(), c.componentsChoice) << c.apps << c.components;
    EXPECT_EQ(Engine->HasFolderChoice(), c.folderChoice);
    EXPECT_EQ(Engine->HasGroupChoice(), c.groupChoice);
  }
}

// The version search of the setup data finds the product's program in the
// sandbox; the installed version is current when the program carries the
// offered version.
TEST_F(InstallEngine, InstalledVersionIsCurrentWhenItsProgramHasTheOfferedVersion) {
  const fs::path folder = Box.Root() / "installed";
  fs::create_directories(folder);
  test::WriteScript(folder / "corvessa.exe", test::BuildPe({false, true, (5u << 16) | 3u, 7u}));
  const struct {
    std::string program, version;
    bool current;
  } cases[] = {
      {"corvessa.exe", "5.3.0.7", true},
      {"corvessa.exe", "5.3.0.8", false},
      {"missing.exe", "0.0.0.0", false},
  };
  for (const auto& c : cases) {
    TXRawStringStream stream(test::VersionSearchScript(folder / "corvessa.exe", c.program));
    EXPECT_EQ(Engine->IsInstalledVersionCurrent(&stream, c.version), c.current)
        << c.program << " " << c.version;
  }
  // The search also stores the folder where it found the program, with a trailing slash, as the
  // reinstall folder.
  EXPECT_EQ(RunContext().ReinstallFolder, folder.string() + "/");
  TXRawStringStream garbage(std::string("garbage"));
  // Input that is not a script, and no stream at all, both answer false.
  EXPECT_FALSE(Engine->IsInstalledVersionCurrent(&garbage, "5.3.0.7"));
  EXPECT_FALSE(Engine->IsInstalledVersionCurrent(nullptr, "5.3.0.7"));
}

// A restart is recognized only when both the mode and the language are present; switches may take
// the -name:value or /NAME=value form. Without a restart, each pass keeps its defaults of typical
// and 9.
TEST_F(InstallEngine, ReadCommandLineTakesModeAndLanguageOnlyFromARestart) {
  const struct {
    const char* commandLine;
    bool restart, typical;
    int32_t lgID;
  } cases[] = {
      {"setup", false, true, 9},
      {"setup -mode:a", false, true, 9},  // a restart always writes both
      {"setup -mode:a -lg:26", true, false, 26},
      {"setup /MODE=t -LG=1050", true, true, 1050},
      {"setup -mode:T -lg:26", true, false, 26},  // "t" is case-sensitive
      {"setup -mode:t -lg:x", true, true, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // Reset before each case, so that no case inherits the previous one's mode or language.
    Engine->Typical = true;
    Engine->SetCurrentLgID(9);
    Engine->Params = std::make_unique<TNxParams>(c.commandLine);
    EXPECT_EQ(Engine->WrittenByRestart(), c.restart);
    Engine->ReadCommandLine();
    EXPECT_EQ(Engine->Typical, c.typical);
    // A language that is not a number leaves 9 in place, while the mode is still taken.
    EXPECT_EQ(Engine->CurrentLgID(), c.lgID);
  }
}

// The element named by the current language is picked out of the tagged payload: 26 gives the hr
// text, 9 the en one.
TEST_F(InstallEngine, PicksServerTextsInTheUserInterfaceLanguage) {
  const std::string payload = "<title><en>Welcome</en><hr>Dobrodosli</hr></title>";
  Engine->SetCurrentLgID(26);
  EXPECT_EQ(Engine->PickLocalizedText("title", payload), "Dobrodosli");
  Engine->SetCurrentLgID(9);
  EXPECT_EQ(Engine->PickLocalizedText("title", payload), "Welcome");
}

// The shell's opener is a stand-in here (no desktop); both it and the
// installed program report their arguments through a FIFO.
TEST_F(InstallEngine, FinishOpensTheLinkAndStartsTheInstalledProgram) {
  const fs::path linkReport = Box.Root() / "link.fifo";
  const fs::path programReport = Box.Root() / "program.fifo";
  const fs::path opener = Box.Root() / "bin" / "opener";
  // The program's folder name contains a space, so the launch has to keep the path whole.
  const fs::path program = Box.Root() / "My App" / "corvessa";
  test::WriteScript(opener, "#!/bin/sh\necho \"$@\" > \"" + linkReport.string() + "\"\n");
  test::WriteScript(program, "#!/bin/sh\necho \"$@\" > \"" + programReport.string() + "\"\n");
  const std::string previous = SetDocumentOpener(opener.string());
  TXUIAppItem& app = Engine->Script->AppItems.Add();
  app.Launch = program.string();
  app.LaunchParams = "-first";
  Engine->ResultLink = "https://example.invalid/thanks";
  Engine->LaunchProgram = true;

  Engine->Finish();  // not finished: nothing happens
  Engine->Finished = true;
  // The readers are opened after the no-op Finish and before the real one, so each script's write
  // has a reader waiting and ReadAll receives it.
  test::FifoReader link(linkReport);
  test::FifoReader started(programReport);
  Engine->Finish();
  EXPECT_EQ(link.ReadAll(), "https://example.invalid/thanks\n");
  EXPECT_EQ(started.ReadAll(), "-first\n");
  // The previous opener is put back so later tests see the usual one.
  SetDocumentOpener(previous);
}

}  // namespace
}  // namespace vx
