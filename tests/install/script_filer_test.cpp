/*
 * Checks that install scripts and undo logs survive a save and a load through their filers. The
 * tests also look into the saved container: the "Data" group, its headers and their resource IDs,
 * and the fact that file contents and images are not written into the XML. Damaged or foreign
 * inputs must be refused with kErrRead and leave the target object empty. A script without an end
 * record is refused, while the same bytes still load as an undo log. Other tests cover merging and
 * a round trip of every item class.
 */
#include "install/script_filer.h"

#include <gtest/gtest.h>

#include "../lang/language_test_support.h"
#include "../persist/temp_dir.h"
#include "core/error.h"
#include "install/items.h"
#include "install/script.h"
#include "model_support.h"
#include "persist/persist_classes.h"
#include "persist/stream_adapters.h"

namespace vx {
namespace {

class ScriptFiler : public ::testing::Test {
 protected:
  // Registered once for the suite, so loading can create objects from the class names stored in
  // the XML.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  // A script with a top image, a text, two file items (one empty) and a
  // registry value.
  static std::unique_ptr<TXInstall> SampleScript(const std::string& content) {
    auto script = New<TXInstall>();
    script->Title = "Corvessa";
    script->LgID = 9;
    script->Design->TopImage->DataStream.Assign("PNG top image bytes");
    auto& text = script->Items.Add(New<TXUITextItem>());
    text.TextName = "License";
    text.Text = "Terms";
    auto& file = script->Items.Add(New<TXUIFileItem>());
    file.FileName = "<install>corvessa.bin";
    file.Data->DataStream.Assign(content);
    auto& empty = script->Items.Add(New<TXUIFileItem>());
    empty.FileName = "<install>empty.dat";
    auto& reg = script->Items.Add(New<TXUIRegValItem>());
    reg.KeyName = "Software\\Maker\\Corvessa";
    reg.Value = "1";
    return script;
  }

  // Registers the object as the filer's root at index 0 and saves it to a string. An empty result
  // means the save failed, and LastErrorCode is shown.
  template <class F>
  static std::string Save(TXCustomUI& script) {
    auto filer = New<F>();
    filer->Register(&script, 0);
    const std::string bytes = filer->SaveToRawString();
    EXPECT_FALSE(bytes.empty()) << LastErrorCode();
    return bytes;
  }
};

// The 100000-byte content is filled with the pattern i * 31 and so covers every byte value,
// including zeros.
TEST_F(ScriptFiler, ScriptRoundTripKeepsItemsOrderAndFileContents) {
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
  auto script = SampleScript(content);
  TXRawStringStream stream(Save<TXInstallFiler>(*script));

  auto back = New<TXInstall>();
  ASSERT_TRUE(LoadScript(*back, stream)) << LastErrorCode();
  EXPECT_EQ(back->Title, "Corvessa");
  EXPECT_EQ(back->LgID, 0U);  // a script does not store its own language
  EXPECT_EQ(back->Design->TopImage->DataStream.AsText(), "PNG top image bytes");
  ASSERT_EQ(back->Items.Count(), 4);
  const char* classes[] = {"TXUITextItem", "TXUIFileItem", "TXUIFileItem", "TXUIRegValItem"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->Items.Items(i).ClassName(), classes[i]);
  auto& file = static_cast<TXUIFileItem&>(back->Items.Items(1));
  EXPECT_EQ(file.FileName, "<install>corvessa.bin");
  EXPECT_EQ(file.Data->DataStream.AsText(), content);
  EXPECT_TRUE(static_cast<TXUIFileItem&>(back->Items.Items(2)).Data->IsEmpty());
  EXPECT_EQ(static_cast<TXUIRegValItem&>(back->Items.Items(3)).Value, "1");
  EXPECT_EQ(back->TextItems().size(), 1U);  // distributed after the load
}

// The group has five headers: the root, then one for each of the four items. The cases check the
// first four headers, and the registry item's header is not checked.
TEST_F(ScriptFiler, ContainerLayoutAndFileBytesOutsideTheXml) {
  const std::string content = "FILE-CONTENT-MARKER-0123456789";
  auto script = SampleScript(content);
  TXRawStringStream stream(Save<TXInstallFiler>(*script));
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omRead, stream, false, nullptr));
  const TXRGroupObject& g = *c->FindGroup("Data");
  ASSERT_EQ(g.Headers.size(), 5U);
  struct Case {
    size_t header;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {0, {-3, -6, kTopImageResource}},
      {1, {-1, -3, -6}},      // a text item
      {2, {-1, -3, -6, -2}},  // a file item carries its content as resource 3
      {3, {-1, -3, -6, -2}},  // even when it is empty
  };
  for (const Case& cs : cases) {
    const TXRHeaderObject& h = *g.Headers[cs.header];
    ASSERT_EQ(h.Count, cs.ids.size()) << cs.header;
    for (size_t i = 0; i < cs.ids.size(); ++i) EXPECT_EQ(h.Table[i].ID, cs.ids[i]) << cs.header;
  }
  std::string itemXml;
  // Header 2 is the first file item, and its resource 1 is that item's XML. The marker must appear
  // neither as raw text nor as hexadecimal.
  ASSERT_TRUE(c->ReadStringResource("Data", 2, 1, itemXml, false, nullptr));
  EXPECT_NE(itemXml.find("TXUIFileItem"), std::string::npos);
  EXPECT_EQ(itemXml.find("46494C45"), std::string::npos);  // "FILE" as hexadecimal
  EXPECT_EQ(itemXml.find("FILE-CONTENT"), std::string::npos) << itemXml;
  std::string rootXml;
  ASSERT_TRUE(c->ReadStringResource("Data", 0, 0, rootXml, false, nullptr));
  EXPECT_EQ(rootXml.find("504E4720746F70"), std::string::npos);  // "PNG top" as hexadecimal
  std::string index;
  // Resource 2 of the same header is an index that maps the item's "Data" property to resource 3,
  // where the content is stored.
  ASSERT_TRUE(c->ReadStringResource("Data", 2, 2, index, false, nullptr));
  EXPECT_NE(index.find("<i name=\"Data\"><p name=\"Name\">Data</p><p name=\"Idx\">3</p></i>"),
            std::string::npos)
      << index;
}

TEST_F(ScriptFiler, ScriptWithoutEndRecordIsRefusedButReadsAsUndoLog) {
  auto script = SampleScript("x");
  std::string bytes = Save<TXInstallFiler>(*script);
  // Only the last 16 bytes are cut, so everything before the end record is still complete.
  bytes.resize(bytes.size() - 16);  // drop the end record
  auto refused = New<TXInstall>();
  TXRawStringStream stream(bytes);
  EXPECT_FALSE(LoadScript(*refused, stream));
  EXPECT_EQ(LastErrorCode(), kErrNoEndRecord);

  auto undo = New<TXUndo>();
  TXRawStringStream again(bytes);
  // The uninstall filer does not require the end record and loads all four items.
  EXPECT_TRUE(LoadObject<TXUninstallFiler>(*undo, 0, again));
  EXPECT_EQ(undo->Items.Count(), 4);
}

// The stored bytes of resource `index` of header `header` in group "Data".
std::pair<int64_t, int64_t> ResourceSpan(const std::string& bytes, size_t header, uint16_t index) {
  TXRawStringStream stream(bytes);
  auto c = New<TXQStream>();
  EXPECT_TRUE(c->OpenStream(omRead, stream, false, nullptr));
  const TXRHeaderObject& h = *c->FindGroup("Data")->Headers.at(header);
  // The offset is built from the header's position, a table of h.Count entries and the resource's
  // own offset. The size comes from that resource's table entry.
  const int64_t start = h.Position + 36 + 16 * h.Count + h.DataOffset(index);
  return {start, h.Table[index].Size};
}

// Damaged or foreign files are refused with their code, by the install filer
// and the uninstall filer alike, and leave no partly loaded items behind.
TEST_F(ScriptFiler, DamagedInputsAreRefusedWhole) {
  const std::string script = Save<TXInstallFiler>(*SampleScript("file content"));

  // XOR with a nonzero value always changes the byte. Taking the middle of the resource keeps the
  // change inside the compressed data.
  std::string flipped = script;  // a byte inside the second item's compressed XML
  const auto [start, size] = ResourceSpan(script, 2, 1);
  flipped[static_cast<size_t>(start + size / 2)] ^= 0x5A;

  std::string otherGroup;  // a container whose only group is not "Data"
  {
    TXRawStringStream stream;
    auto c = New<TXQStream>();
    c->OpenStream(omCreate | omWrite, stream, true, nullptr);
    c->AddGroupByName("Other", nullptr, true, nullptr);
    TMemoryStream xml;
    xml.Assign("<objects/>");
    c->WriteHeaderWithStream("Other", 3, xml, -3, true, nullptr);
    c->Close();
    otherGroup = stream.DataString();
  }

  // An undo log extended by appending: a second root header and its items
  // follow the first log's items in the same group.
  std::string twoRoots;
  {
    test::TempDir dir;
    const auto path = dir / "undo.dat";
    auto first = New<TXUndo>();
    first->Items.Add(New<TXUIRegKeyItem>()).KeyName = "A";
    ASSERT_TRUE(SaveObjectToFile<TXUninstallFiler>(*first, 0, path));
    auto filer = New<TXUninstallFiler>();
    filer->Register(first.get(), 0);
    // Appending the same root again writes a second root header after the first log's items in the
    // same group.
    ASSERT_TRUE(filer->AppendToFile(path, nullptr, false)) << LastErrorCode();
    twoRoots = test::ReadFile(path);
  }

  struct Case {
    const char* name;
    std::string bytes;
    int32_t code;
  };
  // Every kind of damage is reported with the same code, kErrRead.
  const Case cases[] = {
      {"flipped byte in an item's XML", flipped, kErrRead},
      {"truncated file", script.substr(0, script.size() * 2 / 3), kErrRead},
      {"missing data group", otherGroup, kErrRead},
      {"a language file", test::LanguageFile({"English", 9, 111, 510, {{1, "9"}}}), kErrRead},
      {"two root headers", twoRoots, kErrRead},
  };
  for (const Case& cs : cases) {
    auto loaded = New<TXInstall>();
    TXRawStringStream stream(cs.bytes);
    EXPECT_FALSE(LoadScript(*loaded, stream)) << cs.name;
    EXPECT_EQ(LastErrorCode(), cs.code) << cs.name;
    // The load is all or nothing: a refused input leaves neither items nor a title behind.
    EXPECT_EQ(loaded->Items.Count(), 0) << cs.name;
    EXPECT_TRUE(loaded->Title.empty()) << cs.name;

    auto undo = New<TXUndo>();
    TXRawStringStream again(cs.bytes);
    // The undo-log loader must refuse the same bytes with the same code.
    EXPECT_FALSE(LoadObject<TXUninstallFiler>(*undo, 0, again)) << cs.name;
    EXPECT_EQ(LastErrorCode(), cs.code) << cs.name;
    EXPECT_EQ(undo->Items.Count(), 0) << cs.name;
  }
}

// The merged script keeps its own four items and appends the other script's two keys after them in
// their order. A merge that fails changes nothing.
TEST_F(ScriptFiler, MergingAppendsTheOtherScriptsItemsInOrder) {
  auto main = SampleScript("main");
  auto extra = New<TXInstall>();
  for (const char* key : {"A", "B"}) {
    auto& reg = extra->Items.Add(New<TXUIRegKeyItem>());
    reg.KeyName = key;
  }
  TXRawStringStream first(Save<TXInstallFiler>(*main));
  TXRawStringStream second(Save<TXInstallFiler>(*extra));
  auto script = New<TXInstall>();
  ASSERT_TRUE(LoadScript(*script, first));
  ASSERT_TRUE(MergeScript(*script, second));
  ASSERT_EQ(script->Items.Count(), 6);
  EXPECT_EQ(static_cast<TXUIRegKeyItem&>(script->Items.Items(4)).KeyName, "A");
  EXPECT_EQ(static_cast<TXUIRegKeyItem&>(script->Items.Items(5)).KeyName, "B");

  TXRawStringStream broken(std::string("not a container"));
  EXPECT_FALSE(MergeScript(*script, broken));
  EXPECT_EQ(script->Items.Count(), 6);  // unchanged
}

// One item of every class, every published property away from its default,
// through a script and through an undo log.
TEST_F(ScriptFiler, EveryItemClassRoundTripsWithEveryProperty) {
  auto script = New<TXInstall>();
  auto undo = New<TXUndo>();
  int salt = 0;
  // `salt` goes up for each object, so the script's copy and the undo log's copy of a class get
  // different values.
  for (const char* name : test::kItemClasses) {
    for (TXCustomUI* owner :
         {static_cast<TXCustomUI*>(script.get()), static_cast<TXCustomUI*>(undo.get())}) {
      std::unique_ptr<TObject> item = GetClass(name).Create();
      test::FillProperties(*item, ++salt);
      // The object is created by class name as a plain TObject, so it is added through the
      // base-class Add.
      owner->Items.TXCustomObjectList::Add(std::move(item));
    }
  }
  TXRawStringStream scriptBytes(Save<TXInstallFiler>(*script));
  auto scriptBack = New<TXInstall>();
  ASSERT_TRUE(LoadScript(*scriptBack, scriptBytes)) << LastErrorCode();
  TXRawStringStream undoBytes(Save<TXUninstallFiler>(*undo));
  auto undoBack = New<TXUndo>();
  ASSERT_TRUE(LoadObject<TXUninstallFiler>(*undoBack, 0, undoBytes)) << LastErrorCode();
  for (auto [saved, loaded] : {std::pair<TXCustomUI*, TXCustomUI*>{script.get(), scriptBack.get()},
                               {undo.get(), undoBack.get()}}) {
    ASSERT_EQ(loaded->Items.Count(), saved->Items.Count());
    for (int i = 0; i < saved->Items.Count(); ++i) {
      test::ExpectSameProperties(saved->Items.Items(i), loaded->Items.Items(i),
                                 std::string(saved->Items.Items(i).ClassName()));
    }
  }
}

// A filer whose root is neither a script nor an undo log creates no groups.
TEST_F(ScriptFiler, OtherRootsGetNoGroup) {
  auto filer = New<TXInstallFiler>();
  auto item = New<TXUITextItem>();
  filer->Register(item.get(), 0);
  EXPECT_TRUE(filer->Groups().empty());
}

}  // namespace
}  // namespace vx
