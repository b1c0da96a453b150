/*
 * Tests the install script model: the defaults of new scripts and applications, macro expansion in
 * application paths, Reset, sorting items by section, looking up texts by language, Assign, list
 * reversal and undo logs. AddItem and AddText build items, and DistributeItems then fills the
 * section lists and the text-file items, so each test that reads those lists calls it first.
 * Language lookups read RunContext().CurrentLgID, which the fixture sets to 9 for each test.
 */
#include "install/script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/path_macros.h"
#include "install/run_context.h"
#include "persist/persist_classes.h"

namespace vx::test {
namespace {

// Appends a new T to any TXCustomUI's Items and sets its section and language id; the default LgID
// 0 is the one that FindText lets fit every language.
template <class T>
T& AddItem(TXCustomUI& ui, TXUISection section, uint32_t lgID = 0) {
  T& item = ui.Items.Add(New<T>());
  item.Section = section;
  item.LgID = lgID;
  return item;
}

// Adds a named text in the isText section, where FindText and the text-file items look it up by
// name and language.
TXUITextItem& AddText(TXInstall& script, const std::string& name, const std::string& text,
                      uint32_t lgID) {
  auto& item = AddItem<TXUITextItem>(script, isText, lgID);
  item.TextName = name;
  item.Text = text;
  return item;
}

class Script : public ::testing::Test {
 protected:
  // Registers the persistence and install classes once for the suite, before any test creates
  // objects.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }
  void SetUp() override { RunContext().CurrentLgID = 9; }
  // RunContext is shared by every test, so the language set in SetUp is put back here and does not
  // reach other suites.
  void TearDown() override { RunContext().CurrentLgID = kDefaultLgID; }

  // gtest builds a new fixture for each test, so every test starts from a freshly created script.
  std::unique_ptr<TXInstall> script_ = New<TXInstall>();
};

TEST_F(Script, NewScriptsAndApplicationsCarryTheirDefaults) {
  EXPECT_TRUE(script_->optShowCreateDesktopShortcut);
  EXPECT_FALSE(script_->optAppUpdate);
  ASSERT_NE(script_->Design, nullptr);
  ASSERT_NE(script_->Design->TopImage, nullptr);
  EXPECT_EQ(script_->Items.Count(), 0);
  TXUIAppItem& app = script_->AppItems.Add();
  EXPECT_EQ(app.LaunchOperation, "open");
  EXPECT_EQ(app.UIInfo.Count(), 0);
}

void ExpandT(const void*, TXMacroText& text) {
  text.Replace("<t>", "/t/");
}

TEST_F(Script, ApplicationsExpandTheirPathFields) {
  TXUIAppItem& app = script_->AppItems.Add();
  for (std::string* field : {&app.Mutex, &app.Folder, &app.Launch, &app.LaunchParams, &app.UIExe,
                             &app.UILog, &app.Title, &app.Icon, &app.WndTitle}) {
    *field = "<t>x";
  }
  app.CleanFolders.SetText("<t>a\n<t>b");
  // The provider is registered only around Prepare and removed right after, so no later test
  // expands through it.
  RegisterMacroProvider(&ExpandT, this);
  app.Prepare();
  UnregisterMacroProvider(&ExpandT, this);
  for (const std::string* field :
       {&app.Mutex, &app.Folder, &app.Launch, &app.LaunchParams, &app.UIExe, &app.UILog}) {
    EXPECT_EQ(*field, "/t/x");
  }
  // Title, Icon and WndTitle stay as written, while the six path fields and each line of
  // CleanFolders are expanded.
  for (const std::string* field : {&app.Title, &app.Icon, &app.WndTitle}) EXPECT_EQ(*field, "<t>x");
  EXPECT_EQ(app.CleanFolders.Lines(), (std::vector<std::string>{"/t/a", "/t/b"}));
}

TEST_F(Script, ResetEmptiesTheScriptButKeepsTheDesignColours) {
  script_->optSilent = script_->optRestart = script_->optAdminRequired = true;
  script_->optShowCreateDesktopShortcut = false;
  script_->Title = "Product";
  script_->Design->TopColor1 = 0x123456;
  script_->Design->TopImage->DataStream.Assign("png");
  script_->AppItems.Add();
  AddItem<TXUIFolderItem>(*script_, isFolder);
  // Distributing first puts the folder item into OtherItems, so the check after Reset shows that
  // Reset empties the section lists too.
  script_->DistributeItems();

  script_->Reset();
  EXPECT_FALSE(script_->optSilent || script_->optRestart || script_->optAdminRequired);
  EXPECT_TRUE(script_->optShowCreateDesktopShortcut);
  EXPECT_EQ(script_->Title, "");
  // The design object survives Reset with its colours, while its top image data is emptied.
  EXPECT_EQ(script_->Design->TopColor1, 0x123456U);
  EXPECT_TRUE(script_->Design->TopImage->IsEmpty());
  EXPECT_EQ(script_->AppItems.Count(), 0);
  EXPECT_EQ(script_->Items.Count(), 0);
  EXPECT_TRUE(script_->OtherItems().empty());
}

TEST_F(Script, DistributeItemsSortsBySectionInScriptOrder) {
  std::vector<TXUICustomItem*> search, upgrade, text, component, other;
  other.push_back(&AddItem<TXUIFolderItem>(*script_, isFolder));
  search.push_back(&AddItem<TXUIRegSearchVersionItem>(*script_, isSearch));
  text.push_back(&AddItem<TXUITextItem>(*script_, isText));
  upgrade.push_back(&AddItem<TXUICopyFileItem>(*script_, isUpgrade));
  component.push_back(&AddItem<TXUIComponentItem>(*script_, isComponent));
  other.push_back(&AddItem<TXUIRegKeyItem>(*script_, isReg));
  search.push_back(&AddItem<TXUIFolderSearchVersionItem>(*script_, isSearch));
  other.push_back(&AddItem<TXUITextItem>(*script_, isNone));  // the section decides, not the class
  text.push_back(&AddItem<TXUITextItem>(*script_, isText));
  other.push_back(&AddItem<TXUIDelFileItem>(*script_, isTemp));

  script_->DistributeItems();
  // Each list is expected to hold its items once, so a second call must not add to the result of
  // the first.
  script_->DistributeItems();  // a second call starts afresh
  EXPECT_EQ(script_->SearchItems(), search);
  EXPECT_EQ(script_->UpgradeItems(), upgrade);
  EXPECT_EQ(script_->TextItems(), text);
  EXPECT_EQ(script_->ComponentItems(), component);
  EXPECT_EQ(script_->OtherItems(), other);
}

TEST_F(Script, DistributeItemsGivesTextFilesTheirText) {
  AddText(*script_, "Licence", "any language", 0);
  AddText(*script_, "Readme", "German readme", 7);
  // Text-file items that land in OtherItems get their Text from FindText with their own LgID:
  // "Licence" at 0 gets the neutral text, and "Readme" at 7 gets the German one.
  auto& licence = AddItem<TXUITextFileItem>(*script_, isFile);
  licence.TextName = "Licence";
  auto& readme = AddItem<TXUITextFileItem>(*script_, isFile, 7);
  readme.TextName = "Readme";
  // An unknown name overwrites the old Text with an empty string instead of keeping "stale".
  auto& missing = AddItem<TXUITextFileItem>(*script_, isFile);
  missing.TextName = "Nothing";
  missing.Text = "stale";
  // An isUpgrade item goes to UpgradeItems and is left unfilled, although its name is known.
  auto& upgradeFile = AddItem<TXUITextFileItem>(*script_, isUpgrade);
  upgradeFile.TextName = "Licence";

  script_->DistributeItems();
  EXPECT_EQ(licence.Text, "any language");
  EXPECT_EQ(readme.Text, "German readme");
  EXPECT_EQ(missing.Text, "");
  EXPECT_EQ(upgradeFile.Text, "");  // only the other items are filled
}

TEST_F(Script, FindTextTakesTheFirstTextWhoseLanguageFits) {
  AddText(*script_, "Welcome", "neutral", 0);
  AddText(*script_, "Welcome", "English", 9);
  AddText(*script_, "Greeting", "English greeting", 9);
  AddText(*script_, "Greeting", "German greeting", 7);
  AddText(*script_, "Farewell", "German farewell", 7);
  AddItem<TXUITextItem>(*script_, isNone).TextName = "Hidden";  // not in the text list
  script_->DistributeItems();

  struct Case {
    int32_t lgID;
    const char* name;
    const char* expected;
  };
  // Rule traced by the rows: the first text with that name whose LgID is 0 or the asked id wins,
  // and an asked 0 stands for the current language, 9. Greeting then gives the English text, and
  // Farewell, which exists only in German, gives nothing.
  const Case cases[] = {
      {9, "Welcome", "neutral"},            // LgID 0 listed first wins
      {7, "Welcome", "neutral"},            // LgID 0 fits every language
      {9, "Greeting", "English greeting"},  // exact language
      {7, "Greeting", "German greeting"},   // first fitting, not first named
      {0, "Greeting", "English greeting"},  // 0 asks for the current language
      {0, "Farewell", ""},                  // German is not current
      {7, "Farewell", "German farewell"},
      {-1, "Greeting", ""},  // a negative id matches only LgID 0
      {-1, "Welcome", "neutral"},
      {9, "welcome", ""},  // names are case-sensitive
      {9, "Hidden", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script_->FindText(c.lgID, c.name), c.expected) << c.lgID << " " << c.name;
  }
  // With the current language at 7, the same request for 0 finds the German farewell; at -1 only
  // LgID 0 entries fit, and Greeting has none.
  RunContext().CurrentLgID = 7;
  EXPECT_EQ(script_->FindText(0, "Farewell"), "German farewell");
  RunContext().CurrentLgID = -1;
  EXPECT_EQ(script_->FindText(0, "Greeting"), "");
}

TEST_F(Script, AssignCopiesTheItemsAndDistributesThem) {
  AddText(*script_, "Licence", "text", 0);
  AddItem<TXUITextFileItem>(*script_, isFile).TextName = "Licence";
  script_->AppItems.Add().Title = "App";
  auto copy = New<TXInstall>();
  AddItem<TXUIFolderItem>(*copy, isFolder);
  // Assign replaces the copy's own folder item, so only the source's two items remain.
  copy->Assign(script_.get());

  ASSERT_EQ(copy->Items.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(&copy->Items.Items(i), &script_->Items.Items(i));
    EXPECT_EQ(&copy->Items.Items(i).ClassType(), &script_->Items.Items(i).ClassType());
  }
  // Assign also distributes: the text item goes to TextItems, which leaves the text-file item
  // alone in OtherItems with its text already filled.
  ASSERT_EQ(copy->OtherItems().size(), 1U);
  EXPECT_EQ(static_cast<TXUITextFileItem*>(copy->OtherItems()[0])->Text, "text");
  ASSERT_EQ(copy->AppItems.Count(), 1);
  EXPECT_EQ(copy->AppItems.Items(0).Title, "App");
}

TEST_F(Script, ReverseTurnsTheItemListAround) {
  for (int count : {0, 1, 2, 5}) {
    TXUIObjectList list;
    std::vector<TXUICustomItem*> order;
    // Inserting each new item at the front records the order expected after reversal; counts 0 and
    // 1 show that empty and single lists stay as they are.
    for (int i = 0; i < count; ++i) order.insert(order.begin(), &list.AddNew());
    list.Reverse();
    ASSERT_EQ(list.Count(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(&list.Items(i), order[i]) << count << " " << i;
  }
}

TEST_F(Script, UndoListsOwnUndoLogs) {
  TXUndoList logs;
  TXUndo& log = logs.AddNew();
  // An undo log is itself a TXCustomUI, so AddItem works on it; the item counts in the log's
  // Items, while the list counts only logs.
  AddItem<TXUIDelFileItem>(log, isFile).IsUndo = true;
  EXPECT_EQ(logs.Count(), 1);
  EXPECT_EQ(log.Items.Count(), 1);
}

}  // namespace
}  // namespace vx::test
