/*
 * Tests TXAppWizard's language list for AppID 111 and AppVer 510. It checks which files and
 * streams are accepted, how AllowedLanguages filters them, and how SelectLanguage loads the chosen
 * language into TXLg::Current and then tells listeners, the registered control and
 * OnLanguageChanged. SetUp starts the process language and TearDown shuts it down, so each test
 * runs against its own current language. english is a built-in stream holding language 9, which
 * most tests add first.
 */
#include "lang/app_wizard.h"

#include <gtest/gtest.h>

#include "../persist/temp_dir.h"
#include "core/error.h"
#include "lang/lg_language.h"
#include "language_test_support.h"

namespace vx {
namespace {

using test::LanguageSpec;

// Stands in for the GUI's language menu or combo box, which cannot run here:
// records what the manager shows and marks.
class RecordingLanguageControl : public IXLanguageControl {
 public:
  // Keeps the shown names in the given order and the ID passed as current, and counts fills so a
  // test can see a refill.
  void FillLanguages(const std::vector<TXLgHeader*>& languages, uint32_t currentLgID) override {
    names.clear();
    for (const TXLgHeader* h : languages) names.push_back(h->GetName());
    filledWithLgID = currentLgID;
    ++fills;
  }
  void MarkLanguage(int index) override { marked = index; }

  std::vector<std::string> names;
  uint32_t filledWithLgID = 0;
  int fills = 0;
  // Starts at -2, a value no call sets, so a MarkLanguage call with -1 is visible too.
  int marked = -2;
};

class AppWizard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterLanguageClasses(); }
  void SetUp() override {
    StartLanguage();
    wizard.AppID = 111;
    wizard.AppVer = 510;
  }
  void TearDown() override { ShutdownLanguage(); }

  std::filesystem::path WriteFile(const std::string& name, const LanguageSpec& spec) {
    return dir.Write(name, test::LanguageFile(spec));
  }

  // Listener callback: the component pointer given to AddLanguageListener is always a Counter
  // here.
  static void Heard(TObject* component) { ++static_cast<Counter*>(component)->calls; }
  struct Counter : TObject {
    int calls = 0;
  };

  test::TempDir dir;
  TXAppWizard wizard;
  // The built-in English language.
  TMemoryStream english{
      test::LanguageFile({"English", 9, 111, 510, {{1, "9"}, {0x81004792, "OK"}}})};
};

TEST_F(AppWizard, OffersOnlyLanguagesOfThisApplicationOnceEach) {
  // Refused, in order: version 511 with kErrVersion, a second file for language 26, a missing
  // file, and an empty stream, which sets no error.
  EXPECT_TRUE(wizard.AddLanguageFile(WriteFile("hr.xlg", {"Hrvatski", 26, 111, 510, {{1, "26"}}})));
  EXPECT_FALSE(wizard.AddLanguageFile(WriteFile("de.xlg", {"Deutsch", 7, 111, 511, {{1, "7"}}})));
  EXPECT_EQ(LastErrorCode(), kErrVersion);
  EXPECT_FALSE(wizard.AddLanguageFile(WriteFile("hr2.xlg", {"Hrvatski 2", 26, 111, 510, {}})));
  EXPECT_FALSE(wizard.AddLanguageFile(dir / "missing.xlg"));
  TMemoryStream empty;
  ClearError();
  EXPECT_FALSE(wizard.AddLanguageStream(empty));
  EXPECT_EQ(LastErrorCode(), kErrNone) << "an empty stream is refused without an error";
  EXPECT_TRUE(wizard.AddLanguageStream(english));

  ASSERT_EQ(wizard.Available().size(), 2U);
  // Available puts language 9 first, then the rest; the file-based entry keeps the path it was
  // read from.
  EXPECT_EQ(wizard.Available()[0]->GetName(), "English") << "language 9 first";
  EXPECT_EQ(wizard.Available()[1]->GetName(), "Hrvatski");
  EXPECT_EQ(wizard.Available()[1]->FileName, dir / "hr.xlg");

  // Language 7 was refused, so the filter leaves only Hrvatski. Filtering to 7 alone matches
  // nothing, and then every accepted language is offered again.
  wizard.AllowedLanguages.SetText("26\r\n7\r\n");
  wizard.RebuildAvailable();
  ASSERT_EQ(wizard.Available().size(), 1U);
  EXPECT_EQ(wizard.Available()[0]->LgID, 26U);
  wizard.AllowedLanguages.SetText("7\r\n");
  wizard.RebuildAvailable();
  EXPECT_EQ(wizard.Available().size(), 2U) << "a filter that yields nothing offers everything";
}

TEST_F(AppWizard, SelectingLoadsTheLanguageAndTellsEveryone) {
  ASSERT_TRUE(wizard.AddLanguageStream(english));
  ASSERT_TRUE(wizard.AddLanguageFile(
      WriteFile("hr.xlg", {"Hrvatski", 26, 111, 510, {{1, "26"}, {0x81004792, "U redu"}}})));
  RecordingLanguageControl control;
  wizard.RegisterLanguageControl(control);
  // Registering fills the control at once and marks -1, since nothing is selected yet.
  EXPECT_EQ(control.names, (std::vector<std::string>{"English", "Hrvatski"}));
  EXPECT_EQ(control.marked, -1);
  Counter listener;
  AddLanguageListener(&Heard, &listener);
  int changed = 0;
  wizard.OnLanguageChanged = [&] {
    ++changed;
    EXPECT_EQ(TXLg::Current()->GetText(0x81004792), "U redu") << "texts are in place already";
  };

  // Selection loads the file's words before listeners and OnLanguageChanged run, as the check
  // inside the handler shows.
  wizard.SelectLanguage(1);
  EXPECT_EQ(wizard.SelectedIndex(), 1);
  EXPECT_EQ(wizard.CurrentLgID(), 26U);
  EXPECT_EQ(TXLg::Current()->LanguageID(), 26U);
  EXPECT_EQ(listener.calls, 2) << "once when added, once for the change";
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(control.marked, 1);

  // Index 5 is past the two entries, so the selection, the listeners and the control all stay as
  // they were.
  wizard.SelectLanguage(5);  // out of range: ignored
  EXPECT_EQ(wizard.SelectedIndex(), 1);
  EXPECT_EQ(listener.calls, 2);
}

TEST_F(AppWizard, AFailingFileFallsBackToTheBuiltInLanguage) {
  ASSERT_TRUE(wizard.AddLanguageStream(english));
  const auto hr = WriteFile("hr.xlg", {"Hrvatski", 26, 111, 510, {{1, "26"}}});
  ASSERT_TRUE(wizard.AddLanguageFile(hr));
  // The file changes after it was offered: now it belongs to another version.
  WriteFile("hr.xlg", {"Hrvatski", 26, 111, 511, {{1, "26"}}});
  RecordingLanguageControl control;
  wizard.RegisterLanguageControl(control);
  Counter listener;
  AddLanguageListener(&Heard, &listener);

  wizard.SelectLanguage(1);
  // The wizard falls back to index 0, the built-in English stream; listeners still hear one
  // change, and the control is marked 0.
  EXPECT_EQ(wizard.SelectedIndex(), 0);
  EXPECT_EQ(wizard.CurrentLgID(), 9U);
  EXPECT_EQ(TXLg::Current()->LanguageID(), 9U);
  EXPECT_EQ(TXLg::Current()->GetText(0x81004792), "OK");
  EXPECT_EQ(listener.calls, 2);
  EXPECT_EQ(control.marked, 0);
}

}  // namespace
}  // namespace vx
