// The option pages' logic: what they show from the script and the setup
// values, and what they write back when they are left.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/path_macros.h"
#include "host/paths.h"
#include "lang/lg_text_format.h"
#include "tests/wizard/wizard_test_support.h"

namespace vx {
namespace {

using test::AppSpec;
using test::ComponentSpec;
using test::ScriptBytes;
using test::ScriptSpec;

// Fixture for the option-page tests. Start feeds one script through the download and stops on the
// first page after it. Captions flattens the component groups into plain strings so that a whole
// page can be compared with one EXPECT_EQ.
class OptionPages : public test::WizardTest {
 protected:
  // Binds the wizard and goes, in Advanced mode, to the first page after the
  // download of `spec`.
  void Start(const ScriptSpec& spec) {
    Download.Scripts = {ScriptBytes(spec)};
    Bind();
    // Typical is cleared after Bind and before Next. In Typical mode the flow goes from the
    // download straight to the finish page and no option page is shown.
    Engine->Typical = false;
    Next();
  }
  // Each application's caption comes first, then its children, each indented by two spaces. A
  // fixed entry gets " [fixed]" appended. For example, a fixed Alpha with child Help gives "Alpha
  // ... [fixed]" followed by "  Help".
  static std::vector<std::string> Captions(const std::vector<TXComponentGroup>& groups) {
    std::vector<std::string> captions;
    for (const TXComponentGroup& g : groups) {
      captions.push_back(g.App.Caption + (g.App.Fixed ? " [fixed]" : ""));
      for (const TXComponentCheck& c : g.Children) {
        captions.push_back("  " + c.Caption + (c.Fixed ? " [fixed]" : ""));
      }
    }
    return captions;
  }
};

// Two applications, the first required and with title extensions, and
// components in every language, in Croatian and in English.
ScriptSpec TwoApplications() {
  ScriptSpec spec;
  // Alpha is application 1 and is required. Its title extension is "Deluxe" under language 9 and
  // "Luksuz" under language 26. Beta, application 2, has no extension.
  spec.Apps = {AppSpec{"Alpha", 1, true, {{9, "Deluxe"}, {26, "Luksuz"}}}, AppSpec{"Beta", 2}};
  // Help belongs to Alpha in every language and Croatian help only under language 26. Samples
  // belongs to Beta only under language 9 and is fixed, which is why it shows as "  Samples
  // [fixed]".
  spec.Components = {{"Help", 1, 3}, {"Croatian help", 1, 4, 26}, {"Samples", 2, 5, 9, true}};
  spec.DefaultFolderName = "<pf>Corvessa\\";
  return spec;
}

TEST_F(OptionPages, ComponentsListsApplicationsWithTheComponentsOfTheLanguage) {
  const struct {
    int32_t lgID;
    std::vector<std::string> expected;
  } cases[] = {
      {9, {"Alpha Deluxe (required) [fixed]", "  Help", "Beta ", "  Samples [fixed]"}},
      {26, {"Alpha Luksuz (required) [fixed]", "  Help", "  Croatian help", "Beta "}},
      // Croatian by its primary language; the components need the exact one.
      {1050, {"Alpha Luksuz (required) [fixed]", "  Help", "Beta "}},
      // No extension in German: the English one.
      {7, {"Alpha Deluxe (required) [fixed]", "  Help", "Beta "}},
  };
  // Beta has no extension, so its caption keeps the separating space: "Beta ". Samples appears
  // only under language 9 and Croatian help only under language 26.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lgID);
    // Dropping the view gear discards the pages of the previous case, so Start binds a fresh
    // wizard for the new language.
    Engine->ViewGear.reset();
    Engine->SetCurrentLgID(c.lgID);
    Start(TwoApplications());
    ASSERT_EQ(Page(), spComponents);
    EXPECT_EQ(Captions(Window.Components.Groups), c.expected);
    // The page title comes from the word table, whatever the script holds.
    EXPECT_EQ(Window.Components.Caption(kMainTitle), LgText(WordComponentsTitle));
  }
}

TEST_F(OptionPages, ComponentsWritesTheTickedItemsBack) {
  Start(TwoApplications());
  ASSERT_EQ(Page(), spComponents);
  // In SetChecked, the first argument picks a group and the second picks a child, with -1 meaning
  // the application row itself. The return value tells whether the tick changed.
  auto& page = Frame<TXInstallComponentsFrm>(spComponents);
  // Fixed checks cannot be cleared, others can.
  EXPECT_FALSE(page.SetChecked(0, -1, false));
  EXPECT_FALSE(page.SetChecked(1, 0, false));
  EXPECT_TRUE(page.SetChecked(0, 0, false));
  // There are only two groups, so group 5 does not exist and the call returns false.
  EXPECT_FALSE(page.SetChecked(5, -1, false));
  Next();
  // Help was cleared, so it is missing from ChosenItems. Samples stays because its fixed tick
  // could not be cleared.
  EXPECT_EQ(RunContext().SelectedComponents, (TXComponentSet{0, 1, 2, 5}));
  EXPECT_EQ(Engine->ChosenItems, (std::vector<std::string>{"Alpha", "Beta", "Samples"}));

  // Back shows the earlier ticks; clearing an application drops its
  // components, whatever their own ticks.
  Back();
  ASSERT_EQ(Page(), spComponents);
  // Fills is still 1. Coming back with Back reuses the list already filled instead of filling it
  // again, which is why the cleared Help tick survives.
  EXPECT_EQ(Window.Components.Fills, 1);
  EXPECT_FALSE(page.Groups()[0].Children[0].Checked);
  // Beta is not required, so its application row can be cleared.
  EXPECT_TRUE(page.SetChecked(1, -1, false));
  Next();
  // Samples is dropped together with Beta, even though its own tick is fixed.
  EXPECT_EQ(RunContext().SelectedComponents, (TXComponentSet{0, 1}));
  EXPECT_EQ(Engine->ChosenItems, (std::vector<std::string>{"Alpha"}));
}

TEST_F(OptionPages, FolderProposals) {
  const std::string pf = ExpandPathMacros("<pf>");
  const std::string installed = pf + "Corvessa 4/";
  const struct {
    const char* name;
    bool update, addOn;
    std::string reinstall;
    std::string folder;
    uint32_t label;
    std::string labelArgument;
  } cases[] = {
      {"new", false, false, "", pf + "Corvessa\\", WordFolderNew, "Corvessa 5"},
      {"new over an installed copy", false, false, installed, installed, WordFolderNew,
       "Corvessa 5"},
      {"update found", true, false, installed, installed, WordFolderExisting, "Corvessa Update"},
      {"update not found", true, false, "", pf, WordFolderNotFound, "Corvessa Update"},
      {"add-on found", false, true, installed, installed, WordFolderExisting, "Corvessa Update"},
      {"add-on not found", false, true, "", pf, WordFolderNotFound, "Corvessa Update"},
  };
  // For each case: a new install proposes the script's default folder, or the installed copy when
  // one is reported. An update or add-on with no installed copy falls back to the bare
  // program-files folder and switches the label to WordFolderNotFound.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine->ViewGear.reset();
    ScriptSpec spec;
    spec.DefaultFolderName = "<pf>Corvessa\\";
    spec.UpdateTitle = "Corvessa Update";
    spec.Update = c.update;
    spec.AddOn = c.addOn;
    // An empty ReinstallFolder means the download found no installed copy.
    Download.ReinstallFolder = c.reinstall;
    Start(spec);
    ASSERT_EQ(Page(), spFolder);
    EXPECT_EQ(Window.Folder.Folder, c.folder);
    EXPECT_EQ(Window.Folder.Caption(kFolderAppLabel),
              FormatLgText(LgText(c.label), {c.labelArgument}));
    Next();
    // Whatever the case, the run context receives the shown folder passed through WithScriptDelim.
    EXPECT_EQ(RunContext().InstallFolder, WithScriptDelim(c.folder));
  }
}

TEST_F(OptionPages, FolderTreeShowsTheNearestExistingFolderAndProposesASubFolder) {
  const std::string pf = ExpandPathMacros("<pf>");
  // Only the parent "Maker" is created, so the proposed "Maker\Corvessa\" does not exist.
  std::filesystem::create_directories(HostPathFromScript(pf + "Maker"));
  ScriptSpec spec;
  spec.DefaultFolderName = "<pf>Maker\\Corvessa\\";
  spec.DefaultFolderExt = "Corvessa";
  // Refuse lists the folders the tree declines to select, which forces the walk to go one level
  // higher.
  Window.Folder.Refuse = {pf + "Maker\\"};
  Start(spec);
  ASSERT_EQ(Page(), spFolder);
  // The proposal does not exist; its parent exists but the tree refuses it,
  // so the tree shows the program-files folder.
  EXPECT_EQ(Window.Folder.TreeTries, (std::vector<std::string>{pf + "Maker\\", pf}));
  EXPECT_EQ(Window.Folder.TreeSelection, pf);

  auto& page = Frame<TXInstallFolderFrm>(spFolder);
  // For a new install, a folder picked in the tree gets DefaultFolderExt appended after a
  // backslash: "/srv/apps" becomes "/srv/apps\Corvessa".
  page.TreeFolderSelected("/srv/apps");
  EXPECT_EQ(Window.Folder.Folder, "/srv/apps\\Corvessa");
  page.SetFolder("/srv/mine");
  // A typed folder replaces the proposal, and leaving the page adds the delimiter: "/srv/mine"
  // becomes "/srv/mine\".
  Next();
  EXPECT_EQ(RunContext().InstallFolder, "/srv/mine\\");
}

TEST_F(OptionPages, FolderTreeOfAnUpdateTakesThePickedFolderAsItIs) {
  ScriptSpec spec;
  spec.DefaultFolderName = "<pf>Corvessa\\";
  spec.DefaultFolderExt = "Corvessa";
  spec.Update = true;
  Start(spec);
  auto& page = Frame<TXInstallFolderFrm>(spFolder);
  page.TreeFolderSelected("/srv/apps");
  // For an update, the picked folder is kept exactly as picked, with no extension appended.
  EXPECT_EQ(page.Folder(), "/srv/apps");
}

TEST_F(OptionPages, IconsOffersTheExistingGroupsAndWritesTheChoiceBack) {
  const std::string programs = SpecialFolder(CurrentHostLocations(), kCsidlPrograms);
  // The names are created in mixed case and out of order. The page lists them as alpha, Beta,
  // Zeta, which is alphabetical regardless of case.
  for (const char* name : {"Zeta", "alpha", "Beta"}) {
    std::filesystem::create_directories(std::filesystem::path(programs) / name);
  }
  // A plain file in the programs folder is not offered as a group.
  test::WriteScript(std::filesystem::path(programs) / "loose.desktop", "[Desktop Entry]\n");
  const struct {
    bool showShortcut;
    bool untick;
  } cases[] = {{true, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showShortcut);
    Engine->ViewGear.reset();
    ScriptSpec spec;
    spec.DefaultGroupName = "<user> Corvessa";
    spec.ShowShortcut = c.showShortcut;
    Start(spec);
    ASSERT_EQ(Page(), spIcons);
    EXPECT_EQ(Window.Icons.Existing, (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
    EXPECT_EQ(Window.Icons.ShortcutChoice, c.showShortcut);
    // The default group name is shown with its macros expanded.
    EXPECT_EQ(Window.Icons.GroupName, ExpandPathMacros("<user> Corvessa"));
    EXPECT_EQ(Window.Icons.Caption(kCreateShortcutCheck), LgText(WordDesktopShortcut));
    auto& page = Frame<TXInstallIconsFrm>(spIcons);
    page.ChooseExistingFolder("Beta");
    EXPECT_EQ(Window.Icons.GroupName, "Beta");
    if (c.untick) page.SetCreateShortcut(false);
    Next();
    // Picking an existing group replaces the typed name, and that choice is what gets written
    // back.
    EXPECT_EQ(RunContext().GroupName, "Beta");
    // The box keeps its tick even when it is hidden.
    EXPECT_EQ(RunContext().CreateDesktopShortcut, !c.untick);
  }
}

TEST_F(OptionPages, StartSummarizesTheSettings) {
  ScriptSpec spec = TwoApplications();
  spec.DefaultGroupName = "Corvessa";
  Start(spec);
  Next();  // components: everything ticked
  Next();  // folder
  auto& icons = Frame<TXInstallIconsFrm>(spIcons);
  icons.SetGroupName("Tools");
  Next();
  ASSERT_EQ(Page(), spStart);
  const std::string folder = ExpandPathMacros("<pf>Corvessa\\");
  using P = TXSummaryParagraph;
  // Each section is a header paragraph, its value, and a " " separator. Component lines carry true
  // in the second field. The desktop shortcut line comes last because the box is ticked by
  // default.
  EXPECT_EQ(Window.Start.Summary, (std::vector<P>{{LgText(WordDestinationFolder) + ":"},
                                                  {folder},
                                                  {" "},
                                                  {LgText(WordStartMenuFolder) + ":"},
                                                  {"Tools"},
                                                  {" "},
                                                  {LgText(WordComponents) + ":"},
                                                  {"Alpha", true},
                                                  {"Help", true},
                                                  {"Beta", true},
                                                  {"Samples", true},
                                                  {" "},
                                                  {LgText(WordDesktopShortcut)}}));
  EXPECT_EQ(Window.Start.Caption(kCurrentSettingsLabel), LgText(WordCurrentSettings) + ":");

  // Rebuilt each time the page is shown.
  Back();
  icons.SetCreateShortcut(false);
  Next();
  // After unticking the shortcut, the rebuilt summary ends with the separator and the shortcut
  // line is gone.
  EXPECT_EQ(Window.Start.Summary.back(), (P{" "}));
}

TEST_F(OptionPages, StartNamesWhatIsInstalledWhenNoComponentsWereChosen) {
  Download.Title = "Corvessa 5 Upgrade";
  ScriptSpec spec;
  spec.ShowShortcut = false;
  Start(spec);
  ASSERT_EQ(Page(), spStart);
  using P = TXSummaryParagraph;
  // The script has no default folder or group name, so only the components section appears. With
  // no components chosen, it names the download's title.
  EXPECT_EQ(Window.Start.Summary,
            (std::vector<P>{{LgText(WordComponents) + ":"}, {"Corvessa 5 Upgrade", true}, {" "}}));
}

}  // namespace
}  // namespace vx
