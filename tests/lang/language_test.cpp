/*
 * Tests the language layer: the base-36 encoding of word values, TXW's parsing of word tables, the
 * process-wide TXLg::Current and its listeners, binary items, the layout of a saved language
 * project, header reading checked against application and version, and the header and locale ID
 * lists. The Language fixture starts the process language in SetUp and shuts it down in TearDown.
 * Listener tests pass a Counter as the component, and count calls on it.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "lang/lg_language.h"
#include "lang/lg_objects.h"
#include "language_test_support.h"
#include "persist/container.h"
#include "persist/stream_adapters.h"

namespace vx {
namespace {

using test::LanguageFile;
using test::LanguageSpec;

// --- values and the word table ------------------------------------------------

TEST(WordValues, EncodeTwoBase36DigitsPerByteAndDecodeBack) {
  EXPECT_EQ(EncodeWordValue("OK"), "2723");  // 'O' = 79 = 2*36+7, 'K' = 75 = 2*36+3
  // 0xFF is 255 = 7*36+3, so it encodes as "73".
  EXPECT_EQ(EncodeWordValue(std::string(1, '\xFF')), "73");
  EXPECT_EQ(DecodeWordValue("2723"), "OK");
  EXPECT_EQ(DecodeWordValue("27232"), "OK") << "a single digit left over is ignored";
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Every byte value 0..255 survives the round trip.
  EXPECT_EQ(DecodeWordValue(EncodeWordValue(all)), all);
  // UTF-8 text is handled as bytes, so multibyte characters come back unchanged.
  EXPECT_EQ(DecodeWordValue(EncodeWordValue("Instalacija – čćžšđ")), "Instalacija – čćžšđ");
  // Characters outside the alphabet count as 0; "ZZ" (1295) keeps its low 8 bits.
  EXPECT_EQ(DecodeWordValue("z!ZZ"), std::string("\0\x0F", 2));
}

TEST(WordTable, ReadsValidLinesInFileOrder) {
  TXW w;
  w.LoadText("00000010=" + EncodeWordValue("first") + "\r\n" +  // repeated below: the first wins
             "no equals sign\r\n"
             "XYZ=" +
             EncodeWordValue("bad key") + "\r\n" + "00000000=" + EncodeWordValue("zero key") +
             "\r\n" + "123456789=" + EncodeWordValue("nine digits") + "\r\n" + "=" +
             EncodeWordValue("empty key") + "\r\n" + "00000010=" + EncodeWordValue("second") +
             "\n" + "8100abcd=" + EncodeWordValue("lower=case") + "\r" + "00000020=");
  // Four entries remain, in file order. 00000010 keeps its first text at index 0, 8100abcd is read
  // despite lowercase hex, and 00000020, the last line, has no value and sits at index 3. A lone
  // \n and a lone \r end lines as \r\n does.
  ASSERT_EQ(w.Count(), 4);
  EXPECT_EQ(w.GetText(0x10), "first");
  EXPECT_EQ(w.Find(0x10), 0);
  EXPECT_EQ(w.GetText(0x8100ABCD), "lower=case");
  EXPECT_EQ(w.Find(0x20), 3);
  EXPECT_EQ(w.GetText(0x20), "");
  // A key missing from the table gives index -1 and an empty text.
  EXPECT_EQ(w.Find(0x30), -1);
  EXPECT_EQ(w.GetText(0x30), "");
}

TEST(WordTable, LineBreakCodeOnlyForKeysWithTheTopBitClear) {
  TXW w;
  // Only a key with the top bit clear turns #13#10 into a line break; 0x81000005 has it set and
  // keeps the code as written.
  w.LoadText(test::WordTable({{0x00000005, "one#13#10two#13#10"}, {0x81000005, "one#13#10two"}}));
  EXPECT_EQ(w.GetText(0x00000005), "one\r\ntwo\r\n");
  EXPECT_EQ(w.GetText(0x81000005), "one#13#10two");
}

TEST(WordTable, ByteOrderMarks) {
  const std::string line = "00000001=" + EncodeWordValue("26");
  std::string utf16;
  for (char c : line) utf16 += std::string{c, '\0'};
  struct Case {
    std::string bytes;
  } cases[] = {{"\xEF\xBB\xBF" + line}, {"\xFF\xFE" + utf16}, {line}};
  for (const Case& c : cases) {
    TXW w;
    TMemoryStream stream(c.bytes);
    ASSERT_TRUE(w.LoadWords(stream));
    EXPECT_EQ(w.GetText(1), "26");
  }
}

// --- the process-wide language and its listeners -------------------------------

class Language : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterLanguageClasses(); }
  void SetUp() override { StartLanguage(); }
  void TearDown() override { ShutdownLanguage(); }

  static void Count(TObject* component) { ++static_cast<Counter*>(component)->calls; }
  // Throws from inside a notification pass, so a test can see how a pass stops.
  static void Throw(TObject*) { throw std::runtime_error("listener failed"); }
  struct Counter : TObject {
    int calls = 0;
  };
};

// Word 1 holds the language ID as decimal text. With no word 1, or with text that is not a number
// such as "x9", LanguageID is 0.
TEST_F(Language, LanguageIdComesFromWordOne) {
  struct Case {
    std::vector<std::pair<uint32_t, std::string>> words;
    uint32_t expected;
  } cases[] = {
      {{{0x81000001, "OK"}}, 0},
      {{{1, "26"}}, 26},
      {{{1, "x9"}}, 0},
  };
  for (const Case& c : cases) {
    auto lg = New<TXLg>();
    TMemoryStream table(test::WordTable(c.words));
    ASSERT_TRUE(lg->LoadWords(table));
    EXPECT_EQ(lg->LanguageID(), c.expected);
  }
}

TEST_F(Language, ListenersHearChangesOfTheProcessLanguageOnly) {
  Counter a, b;
  // Adding calls a listener at once unless notification is suspended.
  AddLanguageListener(&Count, &a);
  EXPECT_EQ(a.calls, 1) << "called at once";
  SuspendLanguageNotify();
  AddLanguageListener(&Count, &b);
  EXPECT_EQ(b.calls, 0) << "not while suspended";
  TMemoryStream table(test::WordTable({{1, "9"}}));
  TXLg::Current()->LoadWords(table);
  EXPECT_EQ(a.calls, 1);
  // Resuming with true runs a pass that reaches b, which was added while suspended.
  ResumeLanguageNotify(true);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 1);

  TXLg::Current()->LoadWords(table);
  EXPECT_EQ(a.calls, 3);
  EXPECT_EQ(TXLg::Current()->Words.Count(), 2) << "loading appends";

  auto other = New<TXLg>();
  other->LoadWords(table);
  // Only TXLg::Current, and only while its Notify is set, notifies on LoadWords.
  EXPECT_EQ(a.calls, 3) << "another TXLg notifies nobody";
  TXLg::Current()->Notify = false;
  TXLg::Current()->LoadWords(table);
  EXPECT_EQ(a.calls, 3);

  RemoveLanguageListener(&Count, &a);
  // b goes from 2 to 3 although Current's Notify is false, so an explicit NotifyLanguageChanged
  // runs regardless of that flag.
  NotifyLanguageChanged();
  EXPECT_EQ(a.calls, 3);
  EXPECT_EQ(b.calls, 3);
}

TEST_F(Language, AFailingListenerEndsThePass) {
  Counter before, after;
  AddLanguageListener(&Count, &before);
  SuspendLanguageNotify();
  AddLanguageListener(&Throw, nullptr);
  AddLanguageListener(&Count, &after);
  // Resuming with false starts no pass; before stays at 1 until the explicit call.
  ResumeLanguageNotify(false);
  // Listeners run in the order added. Throw's exception reaches the caller and ends the pass:
  // before reaches 2 and after stays 0.
  EXPECT_THROW(NotifyLanguageChanged(), std::runtime_error);
  EXPECT_EQ(before.calls, 2);
  EXPECT_EQ(after.calls, 0);
}

TEST_F(Language, BinaryItemsAndAssign) {
  auto lg = New<TXLg>();
  TMemoryStream png(std::string("\x89PNG data", 9));
  // Stores the stream's bytes in a new item under the given class and display name.
  TXBI* item = lg->AddBinaryItem(".png", png, "flag");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->DisplayName(), "flag");
  EXPECT_EQ(item->Data->DataClass, ".png");
  EXPECT_EQ(item->Data->DataStream.AsText(), std::string("\x89PNG data", 9));
  TMemoryStream table(test::WordTable({{1, "26"}, {0x82000001, "Dalje"}}));
  lg->LoadWords(table);
  lg->Notify = false;

  Counter heard;
  AddLanguageListener(&Count, &heard);
  // Assign brings lg's words, binary items and Notify=false into the process language and
  // notifies, even though lg itself does not.
  TXLg::Current()->Assign(lg.get());
  EXPECT_EQ(heard.calls, 2) << "assigning to the process language notifies";
  EXPECT_EQ(TXLg::Current()->GetText(0x82000001), "Dalje");
  EXPECT_EQ(TXLg::Current()->LanguageID(), 26U);
  ASSERT_EQ(TXLg::Current()->BItems->Count(), 1);
  EXPECT_EQ(TXLg::Current()->BItems->Items(0).DisplayName(), "flag");
  EXPECT_FALSE(TXLg::Current()->Notify);
  // Clear empties both the words and the binary items.
  TXLg::Current()->Clear();
  EXPECT_EQ(TXLg::Current()->Words.Count(), 0);
  EXPECT_EQ(TXLg::Current()->BItems->Count(), 0);
}

// --- language files --------------------------------------------------------------

TEST_F(Language, EnglishProjectHeaderIsStoredByteForByte) {
  // Checks the saved layout. Resource 0 holds the project XML with its plain properties only.
  // Resource 1 holds an index naming Words with Idx 2. Resource 2 holds the word table text
  // unchanged.
  TMemoryStream file(LanguageFile({"English", 9, 111, 510, {{1, "9"}, {0x81004792, "OK"}}}));
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omRead, file, false, nullptr, 0));
  EXPECT_EQ(c->Info().Kind, 100U);
  EXPECT_EQ(c->Info().Name, "Language");
  ASSERT_EQ(c->Groups().Count(), 1);
  const TXRGroupObject& group = c->Groups().Items(0);
  EXPECT_EQ(group.Name(), "Language");
  EXPECT_EQ(group.Position, 123);
  ASSERT_EQ(group.Headers.size(), 1U);
  EXPECT_EQ(group.Headers[0]->Position, 232);
  EXPECT_EQ(group.Headers[0]->HeaderKind, 3U);
  EXPECT_EQ(group.Headers[0]->Count, 3);
  TMemoryStream xml, index, words;
  ASSERT_TRUE(c->ReadResourceByIndex("Language", 0, 0, xml, false, nullptr));
  EXPECT_EQ(xml.AsText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<objects><o name=\"\"><p "
            "name=\"ObjClassName\">TXLgProject</p><o name=\"Obj\"><p name=\"Name\">English</p><p "
            "name=\"LgID\">9</p><p name=\"AppID\">111</p><p "
            "name=\"AppVer\">510</p></o></o></objects>\r\n");
  ASSERT_TRUE(c->ReadResourceByIndex("Language", 0, 1, index, false, nullptr));
  EXPECT_NE(
      index.AsText().find("<i name=\"Words\"><p name=\"Name\">Words</p><p name=\"Idx\">2</p>"),
      std::string_view::npos)
      << index.AsText();
  ASSERT_TRUE(c->ReadResourceByIndex("Language", 0, 2, words, false, nullptr));
  EXPECT_EQ(words.AsText(), test::WordTable({{1, "9"}, {0x81004792, "OK"}}));
  EXPECT_EQ(group.Headers[0]->Table[2].ID, -2);
}

TEST_F(Language, ProjectRoundTripAndHeaderOnly) {
  // A round trip through the filer keeps the name, ID, author, words and a 300-byte binary item.
  auto project = test::MakeProject({"Hrvatski", 26, 111, 510, {{1, "26"}, {0x82000002, "Natrag"}}});
  project->Author = "Prevoditelj";
  TXBI& flag = project->BItems->Add();
  flag.SetDisplayName("flag");
  TMemoryStream bytes(std::string(300, 'x'));
  flag.Data->LoadFromStream(".png", bytes);
  TMemoryStream file;
  test::SaveProject(*project, file);

  auto loaded = New<TXLgProject>();
  loaded->AppID = 111;
  loaded->AppVer = 510;
  ASSERT_TRUE(LoadObject<TXLgFiler>(*loaded, kLgFilerProject, file)) << LastErrorCode();
  EXPECT_EQ(loaded->GetName(), "Hrvatski");
  EXPECT_EQ(loaded->LgID, 26U);
  EXPECT_EQ(loaded->Author, "Prevoditelj");
  EXPECT_EQ(loaded->Words.AsText(), project->Words.AsText());
  ASSERT_EQ(loaded->BItems->Count(), 1);
  EXPECT_EQ(loaded->BItems->Items(0).DisplayName(), "flag");
  EXPECT_EQ(loaded->BItems->Items(0).Data->DataStream.AsText(), std::string(300, 'x'));

  // The header is read from the same stream, and the header keeps a pointer to that stream.
  auto header = ReadLanguageHeader(file, 111, 510);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetName(), "Hrvatski");
  EXPECT_EQ(header->Stream, &file);
  auto copy = New<TXLgProject>();
  // Assign carries the name, words and binary items into another project.
  copy->Assign(loaded.get());
  EXPECT_EQ(copy->GetName(), "Hrvatski");
  EXPECT_EQ(copy->Words.AsText(), loaded->Words.AsText());
  EXPECT_EQ(copy->BItems->Count(), 1);
}

TEST_F(Language, AFileOfAnotherApplicationIsRefusedWith42) {
  // The same stream is read again for each case. A header is accepted only when both AppID and
  // AppVer match; otherwise the call returns null with kErrVersion.
  TMemoryStream file(LanguageFile({"English", 9, 111, 510, {{1, "9"}}}));
  struct Case {
    uint32_t appID, appVer;
    bool loads;
  } cases[] = {{111, 510, true}, {111, 511, false}, {112, 510, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLanguageHeader(file, c.appID, c.appVer) != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_EQ(LastErrorCode(), kErrVersion);
    }
  }
}

TEST(LanguageLists, SortPutsTheDefaultLanguageFirstThenNames) {
  TXLgHeaderList list;
  for (auto [name, lgID] : {std::pair{"hrvatski", 26U},
                            {"Deutsch", 7U},
                            {"English", 9U},
                            {"Čeština", 5U},
                            {"bosanski", 0x141AU}}) {
    auto h = New<TXLgHeader>();
    h->SetName(name);
    h->LgID = lgID;
    list.Add(std::move(h));
  }
  // IndexOfLgID searches in insertion order. No header has a stream, so FirstWithStream is -1.
  EXPECT_EQ(list.IndexOfLgID(7), 1);
  EXPECT_EQ(list.IndexOfLgID(8), -1);
  EXPECT_EQ(list.FirstWithStream(), -1);
  // Puts language 9 first, then orders by name without regard to case, so bosanski comes before
  // Deutsch, with Čeština last.
  list.SortLanguages();
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Items(i).GetName());
  EXPECT_EQ(names,
            (std::vector<std::string>{"English", "bosanski", "Deutsch", "hrvatski", "Čeština"}));
}

TEST(LanguageLists, LocaleIdList) {
  TXLocaleIDStringList ids;
  int changed = 0;
  ids.OnDefaultChanged = [&] { ++changed; };
  // Each line is one ID. "abc" is not a number and reads as 9.
  ids.SetText("26\r\nabc\r\n1050\r\n");
  EXPECT_EQ(ids.LgIDAt(0), 26U);
  EXPECT_EQ(ids.LgIDAt(1), 9U);
  EXPECT_EQ(ids.LgIDAt(2), 1050U);
  EXPECT_EQ(ids.DefaultLgID(), 9U);
  // Changing the default fires OnDefaultChanged once; Assign carries the default and all three
  // lines.
  ids.SetDefaultLgID(26);
  EXPECT_EQ(changed, 1);
  TXLocaleIDStringList copy;
  copy.Assign(&ids);
  EXPECT_EQ(copy.DefaultLgID(), 26U);
  EXPECT_EQ(copy.Count(), 3);
}

}  // namespace
}  // namespace vx
