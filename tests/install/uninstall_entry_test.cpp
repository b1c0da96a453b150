/*
 * Checks how an install finds and names its entry under the Windows Uninstall key, and how
 * RegisterUninstall appends the script items that write it. The UninstallEntry fixture plants
 * entries in the sandbox registry under HKEY_CURRENT_USER with a chosen UninstallString.
 * UninstallEntryName then either reuses an entry whose /file: argument names the same log, takes
 * over one left without an UninstallString, or picks the next free name with an _i suffix.
 * LocalizedText picks a text's language by falling back step by step. RegisterUninstallTest loads
 * one word used in the Comments value before checking the items in the order they are appended.
 */
#include "install/uninstall_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/app_item.h"
#include "install/items.h"
#include "install/script.h"
#include "install_support.h"
#include "lang/lg_language.h"
#include "lang/lg_words.h"

namespace vx::test {
namespace {

class UninstallEntry : public InstallSandbox {
 protected:
  // An entry as an earlier setup left it.
  void AddEntry(const std::string& name, const std::string& uninstallString) {
    // The key is created under the current user's root before its UninstallString is written, as
    // the listing and name checks below read both.
    auto registry = Registry();
    const std::string key = UninstallEntryKey(name);
    ASSERT_TRUE(registry->CreateKey(HKEY_CURRENT_USER, key));
    ASSERT_TRUE(registry->WriteValue(HKEY_CURRENT_USER, key, "UninstallString",
                                     TXRegValue::String(uninstallString)));
  }
  // Lists the entries afresh on every call, so entries added between calls are seen.
  std::string NameFor(const std::string& title, const std::string& log) {
    return UninstallEntryName(title, log, ExistingUninstallEntries(HKEY_CURRENT_USER),
                              HKEY_CURRENT_USER);
  }
};

// Sorting ignores case, so Alpha precedes beta and Gamma precedes gamma_i1. Only a direct, named
// subkey of the Uninstall key counts as an entry, and the key path is matched without regard to
// case.
TEST_F(UninstallEntry, ListsTheEntriesSortedWithoutRegardToCase) {
  EXPECT_EQ(UninstallRoot(), HKEY_CURRENT_USER);
  EXPECT_TRUE(ExistingUninstallEntries(HKEY_CURRENT_USER).empty()) << "no store yet";
  for (const char* name : {"beta", "Alpha", "gamma_i1", "Gamma"}) AddEntry(name, "");
  EXPECT_EQ(ExistingUninstallEntries(HKEY_CURRENT_USER),
            (std::vector<std::string>{"Alpha", "beta", "Gamma", "gamma_i1"}));
  EXPECT_TRUE(ExistingUninstallEntries(HKEY_LOCAL_MACHINE).empty());
  EXPECT_TRUE(IsUninstallEntryKey(UninstallEntryKey("Alpha")));
  EXPECT_TRUE(IsUninstallEntryKey("software\\microsoft\\windows\\currentversion\\uninstall\\x"));
  EXPECT_FALSE(IsUninstallEntryKey(std::string(kUninstallKey)));
  EXPECT_FALSE(IsUninstallEntryKey(UninstallEntryKey("")));
  EXPECT_FALSE(IsUninstallEntryKey(UninstallEntryKey("Alpha\\Sub")));
}

TEST_F(UninstallEntry, TakesTheLogFromTheUninstallString) {
  // Only the first /file: argument in quotes counts. An unquoted path, the switch in another case,
  // or a missing closing quote all give an empty log.
  const std::pair<const char*, const char*> cases[] = {
      {R"("C:\App\uninst.exe" /file:"C:\App\app.log")", R"(C:\App\app.log)"},
      {R"("C:\App\uninst.exe" /file:"C:\App\app.log" /file:"other")", R"(C:\App\app.log)"},
      {R"("C:\App\uninst.exe" /file:C:\App\app.log)", ""},
      {R"("C:\App\uninst.exe" /FILE:"C:\App\app.log")", ""},
      {R"(/file:"unterminated)", ""},
  };
  for (const auto& [command, log] : cases)
    EXPECT_EQ(LogFromUninstallString(command), log) << command;
}

TEST_F(UninstallEntry, KeepsTheNameOfTheEntryThatNamesTheSameLog) {
  EXPECT_EQ(NameFor("Corvessa", "/opt/app.log"), "Corvessa") << "nothing there yet";
  // The stored log /OPT/./App.log matches /opt/app.log, so logs compare without regard to case and
  // after dropping "." segments. A title matched without regard to case returns the stored
  // spelling of the name.
  AddEntry("Corvessa", R"("/opt/uninst" /file:"/OPT/./App.log")");
  EXPECT_EQ(NameFor("corvessa", "/opt/app.log"), "Corvessa") << "the log is found by its name";
  // Another log under the same title takes the first free suffix.
  EXPECT_EQ(NameFor("Corvessa", "/elsewhere/app.log"), "Corvessa_i1");
  AddEntry("CORVESSA_I1", R"("/b/uninst" /file:"/b/app.log")");
  // Taken names count in any case: with CORVESSA_I1 present the next one is Corvessa_i2, while the
  // log at /b returns the stored CORVESSA_I1.
  EXPECT_EQ(NameFor("Corvessa", "/c/app.log"), "Corvessa_i2");
  EXPECT_EQ(NameFor("Corvessa", "/b/app.log"), "CORVESSA_I1");
}

// A setup killed while it wrote its entry leaves a key without an
// UninstallString (the value written last); the setup run again takes it
// over, so that the uninstaller, which finds entries by that value, removes
// it. An entry that names another log stays someone else's.
TEST_F(UninstallEntry, TakesOverAnEntryLeftWithoutAnUninstallString) {
  // Corvessa names another log, so /b/app.log first gets Corvessa_i1. Once that key exists with
  // only a DisplayName, the same name comes back rather than stepping to _i2.
  AddEntry("Corvessa", R"("/a/uninst" /file:"/a/app.log")");
  EXPECT_EQ(NameFor("Corvessa", "/b/app.log"), "Corvessa_i1");
  Registry()->CreateKey(HKEY_CURRENT_USER, UninstallEntryKey("Corvessa_i1"));
  Registry()->WriteValue(HKEY_CURRENT_USER, UninstallEntryKey("Corvessa_i1"), "DisplayName",
                         TXRegValue::String("Corvessa"));
  EXPECT_EQ(NameFor("Corvessa", "/b/app.log"), "Corvessa_i1");
  EXPECT_EQ(NameFor("Viewer", "/b/app.log"), "Viewer");  // only entries named like the title
}

// An entry whose command has no /file: argument never matches by its log. An entry with a matching
// log but another name is not looked at.
TEST_F(UninstallEntry, NeverReusesAnEntryWithoutAFileInItsCommand) {
  AddEntry("Corvessa", R"("/opt/uninst" /opt/app.log)");
  AddEntry("Corvessa Pro", R"("/opt/uninst" /file:"/opt/app.log")");  // not named like it
  EXPECT_EQ(NameFor("Corvessa", "/opt/app.log"), "Corvessa_i1");
  // The bare name of an empty title would be the Uninstall key itself.
  EXPECT_EQ(NameFor("", "/opt/app.log"), "_i1");
}

// Logs match with backslashes read as slashes and without regard to case, and the names come back
// sorted.
TEST_F(UninstallEntry, FindsTheEntriesThatNameALog) {
  AddEntry("One", R"("/u" /file:"/logs/one.log")");
  AddEntry("Two", R"("/u" /file:"/logs/two.log")");
  AddEntry("Again", R"("/u" /file:"\logs\ONE.log")");
  EXPECT_EQ(UninstallEntriesForLog("/logs/one.log", HKEY_CURRENT_USER),
            (std::vector<std::string>{"Again", "One"}));
  EXPECT_TRUE(UninstallEntriesForLog("/logs/none.log", HKEY_CURRENT_USER).empty());
}

// Fallback order traced by the cases: the wanted LgID, then its primary language (0x041A, whose
// low bits are 0x1A = 26, finds the text at 26), then the collection's own LgID, then 0, then 9,
// else empty. Neutral wins over English even when listed after it, and the collection's own
// language wins over neutral.
TEST(LocalizedName, FallsBackThroughPrimaryOwnNeutralAndEnglish) {
  struct Case {
    uint32_t CollectionLgID;
    std::vector<std::pair<uint32_t, const char*>> Items;  // LgID, value of "Publisher"
    int32_t Wanted;
    const char* Found;
  };
  const Case cases[] = {
      {0, {{0, "neutral"}, {9, "english"}, {26, "croatian"}}, 26, "croatian"},
      {0, {{9, "english"}}, 26, "english"},
      {0, {{0, "neutral"}, {26, "croatian"}}, 0x041A, "croatian"},  // primary language
      {7, {{0, "neutral"}, {7, "german"}}, 26, "german"},           // the collection's own
      {0, {{9, "english"}, {0, "neutral"}}, 26, "neutral"},         // 0 before English
      {9, {{9, "english"}}, 26, "english"},
      {0, {{7, "german"}}, 26, ""},
  };
  for (const Case& c : cases) {
    TXStringCollection texts;
    texts.SetLgID(c.CollectionLgID);
    // The decoy carries the wanted LgID, so any match that ignored case would return its wrong
    // value.
    auto& other = texts.Add();
    other.SetDisplayName("publisher");  // names are compared exactly
    other.LgID = static_cast<uint32_t>(c.Wanted);
    other.Value = "wrong name";
    for (const auto& [lgID, value] : c.Items) {
      auto& item = texts.Add();
      item.SetDisplayName("Publisher");
      item.LgID = lgID;
      item.Value = value;
    }
    EXPECT_EQ(LocalizedText(texts, "Publisher", c.Wanted), c.Found) << c.Wanted << " " << c.Found;
  }
}

class RegisterUninstallTest : public UninstallEntry {
 protected:
  // The language is started before the word is loaded into it and shut down before the base
  // fixture tears down. The loaded text, Installation folder, heads the Comments value.
  void SetUp() override {
    UninstallEntry::SetUp();
    StartLanguage();
    TXLg::Current()->Words.LoadText("8100699E=" + EncodeWordValue("Installation folder") + "\r\n");
  }
  void TearDown() override {
    ShutdownLanguage();
    UninstallEntry::TearDown();
  }
  // The log of an application as the run prepares it: its application item
  // with the fields expanded.
  static std::unique_ptr<TXUndo> LogFor(const TXUIAppItem& app) {
    // Assign copies the application item into the log; tests then change that copy to the run's
    // expanded values.
    auto undo = New<TXUndo>();
    undo->AppItems.Add().Assign(&app);
    return undo;
  }
  static void AddInfo(TXUIAppItem& app, const char* name, uint32_t lgID, const char* value) {
    auto& item = app.UIInfo.Add();
    item.SetDisplayName(name);
    item.LgID = lgID;
    item.Value = value;
  }
};

TEST_F(RegisterUninstallTest, AppendsTheKeyTheTenValuesAndTheLogsOwnDeletion) {
  // The current language, 26, decides which Publisher and HelpLink texts are chosen.
  RunContext().CurrentLgID = 26;
  auto script = New<TXInstall>();
  script->Items.Add(New<TXUIFolderItem>());
  TXUIAppItem& app = script->AppItems.Add();
  app.Title = "Corvessa";
  app.Icon = R"(C:\App\app.exe,0)";
  app.Version = "5.3";
  app.Folder = R"(C:\App\)";
  app.UIExe = R"(C:\App\uninst.exe)";
  app.UILog = R"(C:\App\app.log)";
  app.LogIdx = 2;
  AddInfo(app, "Publisher", 9, "Maker Inc.");  // English only, used for Croatian
  AddInfo(app, "HelpLink", 26, "https://help.example/hr");
  AddInfo(app, "HelpLink", 0, "https://help.example/");
  auto undo = LogFor(app);

  RegisterUninstall(*script, app, *undo, {}, HKEY_CURRENT_USER);
  // The existing folder item stays first, so the key is item 1, the ten values follow, and the
  // log's deletion is last.
  ASSERT_EQ(script->Items.Count(), 1 + 1 + 10 + 1);
  const std::string key = R"(Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvessa)";

  const auto& keyItem = dynamic_cast<const TXUIRegKeyItem&>(script->Items.Items(1));
  EXPECT_EQ(keyItem.RootID, HKEY_CURRENT_USER);
  EXPECT_EQ(keyItem.KeyName, key);
  EXPECT_EQ(keyItem.Options, optrNone);
  EXPECT_EQ(keyItem.ErrorOptions, eoShow);
  EXPECT_TRUE(keyItem.SaveUndo);
  EXPECT_FALSE(keyItem.IsUndo);
  EXPECT_EQ(keyItem.Section, isReg);
  EXPECT_EQ(keyItem.LogIdx, 2);
  EXPECT_EQ(keyItem.Condition, TXUIConditions{cdAlways});
  EXPECT_EQ(keyItem.Component, 0);

  // Expected in write order: Publisher falls back to the English text, HelpLink takes the Croatian
  // one over the neutral, Comments is the loaded word, a colon, the folder and CRLF, and
  // UninstallString quotes the uninstaller and the log after /file:.
  const std::pair<const char*, std::string> values[] = {
      {"DisplayName", "Corvessa"},
      {"DisplayIcon", R"(C:\App\app.exe,0)"},
      {"DisplayVersion", "5.3"},
      {"Publisher", "Maker Inc."},
      {"URLInfoAbout", ""},
      {"URLUpdateInfo", ""},
      {"HelpLink", "https://help.example/hr"},
      {"Contact", ""},
      {"Comments", "Installation folder: C:\\App\\\r\n"},
      {"UninstallString", R"("C:\App\uninst.exe" /file:"C:\App\app.log")"},
  };
  for (int i = 0; i < 10; ++i) {
    const auto& item = dynamic_cast<const TXUIRegValItem&>(script->Items.Items(2 + i));
    EXPECT_EQ(item.ValueName, values[i].first);
    EXPECT_EQ(item.Value, values[i].second) << values[i].first;
    EXPECT_EQ(item.RootID, HKEY_CURRENT_USER);
    EXPECT_EQ(item.KeyName, key);
    EXPECT_EQ(item.ValueType, optrString);
    EXPECT_EQ(item.Options, optrNone);
    // Unlike the key, whose errors are shown, failures writing a value are ignored.
    EXPECT_EQ(item.ErrorOptions, eoIgnore);
    EXPECT_TRUE(item.SaveUndo);
    EXPECT_EQ(item.Section, isReg);
    EXPECT_EQ(item.LogIdx, 2);
  }

  // Unlike the key, the log's deletion is flagged IsUndo and not saved to the undo log.
  const auto& logItem = dynamic_cast<const TXUIDelFileItem&>(script->Items.Items(12));
  EXPECT_EQ(logItem.FileName, R"(C:\App\app.log)");
  EXPECT_TRUE(logItem.IsUndo);
  EXPECT_FALSE(logItem.SaveUndo);
  EXPECT_EQ(logItem.ErrorOptions, eoIgnore);
  EXPECT_EQ(logItem.Section, isFile);
  EXPECT_EQ(logItem.LogIdx, 2);
}

// With an empty script the key is item 0, Comments item 9, UninstallString item 10 and the log's
// deletion item 11. Folder and log come from the undo log's copy, not the script's item, and the
// empty UIExe gives an empty pair of quotes.
TEST_F(RegisterUninstallTest, CommentsCarryTheCommentsTextAndTheLogsExpandedFields) {
  auto script = New<TXInstall>();
  auto appItem = New<TXUIAppItem>();
  TXUIAppItem& app = *appItem;
  app.Title = "Corvessa";
  app.Folder = "<install>";
  app.UILog = "<ui>app.log";
  AddInfo(app, "Comments", 0, "Thank you.");
  auto undo = LogFor(app);
  undo->AppItems.Items(0).Folder = "/opt/app/";  // as the run expands it
  undo->AppItems.Items(0).UILog = "/ui/app.log";

  RegisterUninstall(*script, app, *undo, {}, HKEY_CURRENT_USER);
  ASSERT_EQ(script->Items.Count(), 12);
  EXPECT_EQ(dynamic_cast<const TXUIRegValItem&>(script->Items.Items(9)).Value,
            "Installation folder: /opt/app/\r\nThank you.");
  EXPECT_EQ(dynamic_cast<const TXUIRegValItem&>(script->Items.Items(10)).Value,
            R"("" /file:"/ui/app.log")");
  EXPECT_EQ(dynamic_cast<const TXUIDelFileItem&>(script->Items.Items(11)).FileName, "/ui/app.log");
}

// The existing entry names /a/app.log, so this log gets Corvessa_i1, and in the empty script the
// key item comes first.
TEST_F(RegisterUninstallTest, ASecondCopyWithAnotherLogGetsANewName) {
  AddEntry("Corvessa", R"("/a/uninst" /file:"/a/app.log")");
  auto script = New<TXInstall>();
  auto appItem = New<TXUIAppItem>();
  TXUIAppItem& app = *appItem;
  app.Title = "Corvessa";
  app.UILog = "/b/app.log";
  RegisterUninstall(*script, app, *LogFor(app), ExistingUninstallEntries(HKEY_CURRENT_USER),
                    HKEY_CURRENT_USER);
  EXPECT_EQ(dynamic_cast<const TXUIRegKeyItem&>(script->Items.Items(0)).KeyName,
            UninstallEntryKey("Corvessa_i1"));
}

}  // namespace
}  // namespace vx::test
