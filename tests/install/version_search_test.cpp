/*
 * Tests the search for an installed earlier version: matching version records against a range,
 * taking a program path from an uninstall command, and running folder and registry search items
 * through FindInstalledVersions, IsVersionInstalledAt and IsInstalledVersionCurrent. The
 * VersionSearch fixture builds a TXInstall script in script_ with its item helpers and writes
 * programs with version resources into the InstallSandbox. Each test then runs a search and checks
 * the folders and version it leaves in RunContext(). Registry commands are written under
 * HKEY_CURRENT_USER by WriteCommand, whatever root the item names. A fixture object is made per
 * test, so each test starts with an empty script.
 */
#include "install/version_search.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "install/engine_macros.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "install_support.h"
#include "persist/filer.h"
#include "persist/memory_stream.h"

namespace vx::test {
namespace {

TEST(VersionRange, ComparesTheBuildFirst) {
  const struct {
    const char *V, *From, *To;
    TXUISearchCheckOptions Options;
    bool Matches;
  } cases[] = {
      {"5.1.0.10", "5.0.0.0", "5.9.9.9", optcVersion, false},  // build 10 is above 9
      {"6.0.0.5", "5.0.0.0", "5.9.9.9", optcVersion, true},    // build 5 lies in 0..9
      {"5.0.0.0", "5.0.0.0", "5.9.9.9", optcVersion, true},    // inclusive at both ends
      {"5.9.9.9", "5.0.0.0", "5.9.9.9", optcVersion, true},
      {"9.0.0.0", "5.0.0.1", "5.9.9.9", optcVersion, false},  // build 0 is below 1
      {"6.0.0.5", "5.0.0.0", "5.9.9.9", optcBuild, true},
      {"5.1.0.10", "5.0.0.0", "5.9.9.9", optcBuild, false},
      // A file without a version resource reads as 0.0.0.0: only a range
      // open at the bottom takes it.
      {"0.0.0.0", "", "9.9.9.9", optcVersion, true},
      {"0.0.0.0", "0", "9.9.9.9", optcVersion, true},
      {"0.0.0.0", "1.0", "9.9.9.9", optcVersion, false},
  };
  // One EXPECT serves every row, so the streamed message names the version, range and options of
  // the row that failed.
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesRange(VersionRecord::FromText(c.V), VersionRecord::FromText(c.From),
                           VersionRecord::FromText(c.To), c.Options),
              c.Matches)
        << c.V << " in " << c.From << ".." << c.To << " options " << int(c.Options);
  }
}

// The cases show how the rules combine. A quoted -f"..." is taken before a later /file:"...". An
// uppercase /FILE: is not recognised, so the executable itself is named. A command with an
// unclosed quote, or an empty command, gives an empty name.
TEST(UninstallCommand, NamesTheProgramByTheFirstRuleThatApplies) {
  const struct {
    const char *Command, *Program;
  } cases[] = {
      {R"("C:\Old App\uninst.exe" /file:"C:\Old App\app.log")", R"(C:\Old App\app.log)"},
      {R"(C:\Old\unins000.exe)", R"(C:\Old\unins000.exe)"},
      {R"("C:\x\setup.exe" -f"C:\y\setup.log" /file:"C:\z\a.log")", R"(C:\y\setup.log)"},
      {R"("C:\w\unwise.exe" "/UNINST=C:\w\install.log")", R"(C:\w\install.log)"},
      {R"(C:\p\remove.exe "C:\p\data.log")", R"(C:\p\data.log)"},
      {R"("C:\q\remove.exe")", R"(C:\q\remove.exe)"},
      {R"("C:\q\remove.exe"/FILE:"C:\r\x.log")", R"(C:\q\remove.exe)"},  // case counts
      {R"(C:\a\remove.exe /file:"C:\a\app.log)", ""},                    // no closing quote
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFromCommand(c.Command), c.Program) << c.Command;
}

// Search items are appended to script_ in call order, and that order matters because the first
// match of each kind wins.
class VersionSearch : public InstallSandbox {
 protected:
  // The default range 5.0.0.0..5.9.9.9 takes every version the tests write with WriteProgram,
  // unless a test passes its own bounds.
  TXUIFolderSearchVersionItem& AddFolderSearch(const std::string& fileName, TXUISearchOptions find,
                                               const char* from = "5.0.0.0",
                                               const char* to = "5.9.9.9") {
    auto& item = script_->Items.Add(New<TXUIFolderSearchVersionItem>());
    Fill(item, fileName, find, from, to);
    return item;
  }
  // ValueName is always "UninstallString", the value WriteCommand writes. A test that needs a
  // missing value changes it on the returned reference.
  TXUIRegSearchVersionItem& AddRegistrySearch(uint32_t root, const std::string& key,
                                              const std::string& fileName, TXUISearchOptions find) {
    auto& item = script_->Items.Add(New<TXUIRegSearchVersionItem>());
    Fill(item, fileName, find, "5.0.0.0", "5.9.9.9");
    item.RootID = root;
    item.KeyName = key;
    item.ValueName = "UninstallString";
    return item;
  }
  void WriteCommand(const std::string& key, const std::string& command) {
    // An ASSERT failure inside this void helper returns only from the helper, not from the test
    // that called it.
    auto registry = Registry();
    ASSERT_TRUE(registry->CreateKey(HKEY_CURRENT_USER, key));
    ASSERT_TRUE(registry->WriteValue(HKEY_CURRENT_USER, key, "UninstallString",
                                     TXRegValue::String(command)));
  }

  std::unique_ptr<TXInstall> script_ = New<TXInstall>();

 private:
  // Fills the fields both item kinds share through their common base TXUICustomSearchVersionItem.
  static void Fill(TXUICustomSearchVersionItem& item, const std::string& fileName,
                   TXUISearchOptions find, const char* from, const char* to) {
    item.FileName = fileName;
    item.Find = find;
    item.FromVersion = from;
    item.ToVersion = to;
  }
};

// The first item names a file that does not exist, so it is passed over. The second item finds
// 5.1.0.3. Folders come back as the file's folder with a trailing separator, and OldVersion is the
// found version as text.
TEST_F(VersionSearch, FolderSearchesFindAnOlderVersionAndTheSameProduct) {
  WriteProgram(At("old/app.exe"), {5, 1, 0, 3});
  WriteProgram(At("current/app.exe"), {5, 2, 0, 4});
  AddFolderSearch(At("missing/app.exe"), optfOld);
  AddFolderSearch(At("old/app.exe"), optfOld);
  AddFolderSearch(At("current/app.exe"), optfReinstall);
  // Preset so the test shows that a found candidate replaces what RunContext already held.
  RunContext().OldFolder = "stale";

  FindInstalledVersions(*script_);
  EXPECT_EQ(RunContext().OldFolder, At("old/"));
  EXPECT_EQ(RunContext().OldVersion, "5.1.0.3");
  EXPECT_EQ(RunContext().ReinstallFolder, At("current/"));
}

// Both files lie in the default range, so every item matches. Item order, not the higher version,
// decides the result: OldFolder comes from first/ and ReinstallFolder from second/, because those
// items come first for their kind.
TEST_F(VersionSearch, TheFirstMatchOfEachKindWins) {
  WriteProgram(At("first/app.exe"), {5, 1, 0, 3});
  WriteProgram(At("second/app.exe"), {5, 2, 0, 4});
  AddFolderSearch(At("first/app.exe"), optfOld);
  AddFolderSearch(At("second/app.exe"), optfOld);
  AddFolderSearch(At("second/app.exe"), optfReinstall);
  AddFolderSearch(At("first/app.exe"), optfReinstall);

  FindInstalledVersions(*script_);
  EXPECT_EQ(RunContext().OldFolder, At("first/"));
  EXPECT_EQ(RunContext().OldVersion, "5.1.0.3");
  EXPECT_EQ(RunContext().ReinstallFolder, At("second/"));
}

// The unversioned file reads as 0.0.0.0. The "1.0" bottom keeps it out of the old search, while
// the empty bottom lets the reinstall search take it.
TEST_F(VersionSearch, AFileWithoutVersionMatchesOnlyARangeOpenAtTheBottom) {
  WriteFile(At("plain/app.exe"), "no version here");
  AddFolderSearch(At("plain/app.exe"), optfOld, "1.0", "9.9.9.9");
  AddFolderSearch(At("plain/app.exe"), optfReinstall, "", "9.9.9.9");
  FindInstalledVersions(*script_);
  EXPECT_EQ(RunContext().OldFolder, "");
  EXPECT_EQ(RunContext().ReinstallFolder, At("plain/"));
}

TEST_F(VersionSearch, RegistrySearchLooksBesideTheFileTheUninstallCommandNames) {
  // The uninstall command names the log: the program is looked for beside
  // it. A machine-wide root is read from the user's, as registry items
  // write it there.
  WriteProgram(At("Old App/app.exe"), {5, 4, 0, 1});
  WriteCommand("Software\\Uninstall\\Old",
               "\"" + At("Old App/uninst.exe") + "\" /file:\"" + At("Old App/app.log") + "\"");
  // FileName is a bare name here. The search joins it to the folder of the log named by /file:, so
  // app.exe is found in Old App/.
  AddRegistrySearch(HKEY_LOCAL_MACHINE, "Software\\Uninstall\\Old", "app.exe", optfOld);

  FindInstalledVersions(*script_);
  EXPECT_EQ(RunContext().OldFolder, At("Old App/"));
  EXPECT_EQ(RunContext().OldVersion, "5.4.0.1");
}

TEST_F(VersionSearch, RegistrySearchTakesAnUnquotedCommandAsTheProgram) {
  WriteProgram(At("Old/app.exe"), {5, 0, 0, 0});
  // With no quotes and no arguments, the whole command is the program path, so the folder of
  // unins000.exe is searched for app.exe.
  WriteCommand("Software\\Uninstall\\Plain", At("Old/unins000.exe"));
  AddRegistrySearch(HKEY_CURRENT_USER, "Software\\Uninstall\\Plain", "app.exe", optfReinstall);
  FindInstalledVersions(*script_);
  EXPECT_EQ(RunContext().ReinstallFolder, At("Old/"));
}

// Each missing piece counts as no candidate: after every run LastErrorCode stays 0 and OldFolder
// stays empty.
TEST_F(VersionSearch, AMissingKeyOrValueOrStoreYieldsNoCandidateAndNoError) {
  WriteProgram(At("Old/app.exe"), {5, 0, 0, 0});
  AddRegistrySearch(HKEY_CURRENT_USER, "Software\\Nobody", "app.exe", optfOld);
  FindInstalledVersions(*script_);  // no store yet
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(RunContext().OldFolder, "");

  WriteCommand("Software\\Other", At("Old/unins000.exe"));
  // At this point the script still holds only the Software\Nobody item, now checked against a
  // store that exists.
  FindInstalledVersions(*script_);  // a store without the key
  // The second item asks for a value named "None", which WriteCommand never writes.
  AddRegistrySearch(HKEY_CURRENT_USER, "Software\\Other", "app.exe", optfOld).ValueName = "None";
  FindInstalledVersions(*script_);  // a key without the value
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(RunContext().OldFolder, "");
}

TEST_F(VersionSearch, IsVersionInstalledAtLooksInTheGivenFolderOnly) {
  WriteProgram(At("chosen/app.exe"), {5, 3, 0, 0});
  WriteProgram(At("chosen/tool.exe"), {5, 3, 0, 0});
  WriteProgram(At("elsewhere/other.exe"), {5, 3, 0, 0});
  // A folder search looks for its file's name in the folder; a registry
  // search ignores the registry and looks for its FileName there.
  AddFolderSearch(At("elsewhere/app.exe"), optfReinstall);
  // The folder gives the same answer with or without a trailing separator. Only items of the asked
  // kind count, so asking for optfOld fails, since the script holds only a reinstall search.
  EXPECT_TRUE(IsVersionInstalledAt(*script_, At("chosen"), optfReinstall));
  EXPECT_TRUE(IsVersionInstalledAt(*script_, At("chosen/"), optfReinstall));
  EXPECT_FALSE(IsVersionInstalledAt(*script_, At("chosen"), optfOld));
  // elsewhere/ holds other.exe but not the item's app.exe, so the reinstall search finds nothing
  // there.
  EXPECT_FALSE(IsVersionInstalledAt(*script_, At("elsewhere"), optfReinstall));

  auto other = New<TXInstall>();
  auto& item = other->Items.Add(New<TXUIRegSearchVersionItem>());
  item.KeyName = "Software\\Nobody";
  item.FileName = "tool.exe";
  item.FromVersion = "5.0.0.0";
  item.ToVersion = "5.9.9.9";
  EXPECT_TRUE(IsVersionInstalledAt(*other, At("chosen"), optfOld));
  item.ToVersion = "5.2";
  EXPECT_FALSE(IsVersionInstalledAt(*other, At("chosen"), optfOld));
}

TEST_F(VersionSearch, InstalledVersionIsCurrentWhenTheMainProgramHasTheOfferedVersion) {
  WriteProgram(At("opt/App/app.exe"), {2, 0, 0, 7});
  WriteFile(At("opt/Plain/app.exe"), "no version");
  auto setupData = [&](const std::string& folder) {
    auto script = New<TXInstall>();
    script->DefaultFolderName = At(folder);
    auto& search = script->Items.Add(New<TXUIFolderSearchVersionItem>());
    search.FileName = At(folder + "/app.exe");
    search.Find = optfReinstall;
    search.ToVersion = "9.9.9.9";
    script->AppItems.Add().Launch = "<install>app.exe";
    auto filer = New<TXInstallFiler>();
    filer->Register(script.get(), 0);
    auto stream = std::make_unique<TMemoryStream>();
    stream->Assign(filer->SaveToString());
    return stream;
  };
  TXEngineMacros macros;
  EXPECT_TRUE(IsInstalledVersionCurrent(*setupData("opt/App"), "2.0.0.7"));
  // After a match, InstallFolder is the default folder with a backslash appended, while
  // ReinstallFolder keeps the form At gives, with "/".
  EXPECT_EQ(RunContext().InstallFolder, At("opt/App") + "\\");
  EXPECT_EQ(RunContext().ReinstallFolder, At("opt/App/"));
  // A second check on a fresh stream gives the same answer, so state left in RunContext by the
  // first call does not change the result.
  EXPECT_TRUE(IsInstalledVersionCurrent(*setupData("opt/App"), "2.0.0.7"));
  EXPECT_FALSE(IsInstalledVersionCurrent(*setupData("opt/App"), "2.0.0.8"));
  EXPECT_FALSE(IsInstalledVersionCurrent(*setupData("opt/Missing"), "2.0.0.7"));
  // A program without a version is never taken for the offered one, even
  // when the offer reads as 0.0.0.0.
  EXPECT_FALSE(IsInstalledVersionCurrent(*setupData("opt/Plain"), "0.0.0.0"));
  // A stream that holds no script yields false.
  TMemoryStream garbage;
  garbage.Assign("not a script");
  EXPECT_FALSE(IsInstalledVersionCurrent(garbage, "2.0.0.7"));
}

}  // namespace
}  // namespace vx::test
