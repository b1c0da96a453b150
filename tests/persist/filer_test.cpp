/*
 * Tests the stream filer that saves an object and its collection items into a grouped container
 * and loads them back. A document object publishes only its title; its blob, note and extra
 * object, and each entry's payload, travel through a data index that TXFilerTestDocGroup fills or
 * binds by entry name. TXFilerTestFiler sets the expected header and adds groups according to a
 * kind number, so Save and Load must pass the same kind and shape list for a container to match.
 * The fixture helpers build a fresh filer for every save or load and register the document before
 * the call. The tests then open the raw bytes with TXQStream to check the layout, filters,
 * corruption handling, file modes and errors.
 */
#include "persist/filer.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "persist/file_stream.h"
#include "persist/filer_group.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"
#include "persist/stream_adapters.h"
#include "persist/stream_object.h"
#include "temp_dir.h"

namespace vx {
namespace {

// --- a small object graph ------------------------------------------------------

// Bound through the root's data index as an object resource.
class TXFilerTestExtra : public TXPersistent {
  VX_CLASS(TXFilerTestExtra, TXPersistent)
 public:
  int32_t Level = 0;
  static void Describe(ClassBuilder<TXFilerTestExtra>& c) {
    c.Property("Level", &TXFilerTestExtra::Level);
  }
};

// Value is published; Payload is not a property and reaches the container only through the group's
// AddItemData and BindItemData.
class TXFilerTestEntry : public TXFilerableItem {
  VX_CLASS(TXFilerTestEntry, TXFilerableItem)
 public:
  std::string Value;
  TMemoryStream Payload;  // travels through the item's data index
  static void Describe(ClassBuilder<TXFilerTestEntry>& c) {
    c.Property("Value", &TXFilerTestEntry::Value);
  }
};

class TXFilerTestEntries : public TXCollection<TXFilerTestEntry> {
  VX_CLASS(TXFilerTestEntries, TXCollection<TXFilerTestEntry>)
};

// Initialize must create Entries and Extra before the filer registers the document, because the
// group takes their raw pointers.
class TXFilerTestDoc : public TXFilerablePersistent {
  VX_CLASS(TXFilerTestDoc, TXFilerablePersistent)
 public:
  std::string Title;
  std::unique_ptr<TXFilerTestEntries> Entries;  // the items collection, not published
  TMemoryStream Blob;                           // indexed data of the root
  TXStringItem Note;
  std::unique_ptr<TXFilerTestExtra> Extra;

  void Initialize() override {
    Entries = New<TXFilerTestEntries>();
    Extra = New<TXFilerTestExtra>();
  }
  static void Describe(ClassBuilder<TXFilerTestDoc>& c) {
    c.Property("Title", &TXFilerTestDoc::Title);
  }
};

// Object-list members of two classes.
class TXFilerTestShape : public TXFilerablePersistent {
  VX_CLASS(TXFilerTestShape, TXFilerablePersistent)
 public:
  int32_t Sides = 0;
  static void Describe(ClassBuilder<TXFilerTestShape>& c) {
    c.Property("Sides", &TXFilerTestShape::Sides);
  }
};
class TXFilerTestCircle : public TXFilerTestShape {
  VX_CLASS(TXFilerTestCircle, TXFilerTestShape)
 public:
  double Radius = 0;
  static void Describe(ClassBuilder<TXFilerTestCircle>& c) {
    c.Property("Radius", &TXFilerTestCircle::Radius);
  }
};

class TXFilerTestDocGroup : public TXRStreamFilerGroup {
 public:
  // The cast is unchecked; it holds because TXFilerTestFiler creates this group only with a
  // TXFilerTestDoc as the root.
  TXFilerTestDoc& Doc() const { return static_cast<TXFilerTestDoc&>(*Root); }
  // Creates one index entry per root datum and binds each to the member's address.
  void AddRootData() override {
    DataIndex->AddIndexEntry("Blob").Bind(&Doc().Blob);
    DataIndex->AddIndexEntry("Note").Bind(&Doc().Note);
    DataIndex->AddIndexEntry("Extra").Bind(Doc().Extra.get());
  }
  // Binds only entries already present in the index; a name the index lacks is skipped rather than
  // added.
  void BindRootData() override {
    Bind("blob", &Doc().Blob);  // names are found ignoring case
    Bind("Note", &Doc().Note);
    Bind("Extra", Doc().Extra.get());
  }
  void AddItemData(TObject& item) override {
    DataIndex->AddIndexEntry("Payload").Bind(&static_cast<TXFilerTestEntry&>(item).Payload);
  }
  void BindItemData(TObject& item) override {
    Bind("Payload", &static_cast<TXFilerTestEntry&>(item).Payload);
  }

 private:
  // IndexOfEntry returns a negative value for an unknown name, and such a name leaves the data
  // unbound instead of failing.
  void Bind(std::string_view name, TObject* data) {
    const int i = DataIndex->DataIndex->IndexOfEntry(name);
    if (i >= 0) DataIndex->DataIndex->Items(i).Bind(data);
  }
};

// Kind 0: the document with its entries; kind 1 adds an object-list group
// without a root; kind 2: only the root of the document (no items).
class TXFilerTestFiler : public TXRStreamFiler {
  VX_CLASS(TXFilerTestFiler, TXRStreamFiler)
 public:
  TXObjectList<TXFilerTestShape>* Shapes = nullptr;

  void Register(TObject* object, uint32_t kind,
                const TXFilerRegisterOptions& options = {}) override {
    // ExpectedHeader is set after the inherited Register, so any header value a caller wants to
    // change must be assigned after Register, as FileErrors does.
    Inherited::Register(object, kind, options);
    ExpectedHeader.Kind = 7;
    ExpectedHeader.AppID = 111;
    ExpectedHeader.Name = "Test";
    auto* doc = static_cast<TXFilerTestDoc*>(object);
    // Kind 2 passes no items collection, so only the root is stored; the other kinds pass the
    // entries.
    AddFilerGroup<TXFilerTestDocGroup>(*this, kind == 2 ? nullptr : doc->Entries.get(), doc, "Doc");
    // Shapes must already be set when Register runs with kind 1; Save and Load assign it first for
    // that reason.
    if (kind == 1) AddFilerGroup<TXRStreamFilerGroup>(*this, Shapes, nullptr, "Shapes");
  }
};

class Filer : public ::testing::Test {
 protected:
  // Runs once for the suite, so every test can create these classes by name.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    for (const TXClass* c : {&TXFilerTestExtra::StaticClass(), &TXFilerTestEntry::StaticClass(),
                             &TXFilerTestDoc::StaticClass(), &TXFilerTestShape::StaticClass(),
                             &TXFilerTestCircle::StaticClass()}) {
      RegisterClass(*c);
    }
  }

  static std::unique_ptr<TXFilerTestDoc> SampleDoc(int entries = 3) {
    auto doc = New<TXFilerTestDoc>();
    doc->Title = "Sample";
    // The length 22 is given explicitly: "blob bytes" is 10 characters, the zero 1 and "with a
    // zero" 11, so the bytes after the embedded zero are kept.
    doc->Blob.Assign(std::string_view("blob bytes\0with a zero", 22));
    doc->Note.Text = "a note, ünïcode";
    doc->Extra->Level = 42;
    for (int i = 0; i < entries; ++i) {
      TXFilerTestEntry& e = doc->Entries->Add();
      // Filer names name0, name1 and so on are what ItemFilterLoadsOnlyListedNames filters on.
      e.SetFilerName("name" + std::to_string(i));
      e.Value = "value " + std::to_string(i);
      e.Payload.Assign("payload " + std::to_string(i));
    }
    return doc;
  }

  static std::string Save(TXFilerTestDoc& doc, uint32_t kind = 0,
                          TXObjectList<TXFilerTestShape>* shapes = nullptr) {
    auto filer = New<TXFilerTestFiler>();
    filer->Shapes = shapes;
    filer->Register(&doc, kind);
    // An empty result means the save failed, and the expectation then prints the last error code.
    const std::string bytes = filer->SaveToRawString();
    EXPECT_FALSE(bytes.empty()) << LastErrorCode();
    return bytes;
  }

  static bool Load(TXFilerTestDoc& doc, const std::string& bytes, uint32_t kind = 0,
                   TXObjectList<TXFilerTestShape>* shapes = nullptr,
                   const std::vector<std::string>& filter = {}) {
    auto filer = New<TXFilerTestFiler>();
    filer->Shapes = shapes;
    filer->Register(&doc, kind);
    // Groups()[0] is the "Doc" group because Register adds it before any other group.
    for (const auto& name : filter) filer->Groups()[0]->ItemFilter.Add(name);
    return filer->LoadFromRawString(bytes);
  }
};

TEST_F(Filer, RootItemsAndIndexedDataRoundTrip) {
  auto doc = SampleDoc();
  const std::string bytes = Save(*doc);
  auto back = New<TXFilerTestDoc>();
  ASSERT_TRUE(Load(*back, bytes)) << LastErrorCode();
  EXPECT_EQ(back->Title, "Sample");
  EXPECT_EQ(back->Blob.AsText(), doc->Blob.AsText());
  EXPECT_EQ(back->Note.Text, "a note, ünïcode");
  EXPECT_EQ(back->Extra->Level, 42);
  ASSERT_EQ(back->Entries->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TXFilerTestEntry& e = back->Entries->Items(i);
    EXPECT_EQ(e.Value, "value " + std::to_string(i));
    EXPECT_EQ(e.Payload.AsText(), "payload " + std::to_string(i));
    EXPECT_EQ(e.GetFilerIndex(), i + 1);  // its header in the group
  }
  EXPECT_EQ(doc->Entries->Items(2).GetFilerIndex(), 3);  // set by the save too
}

TEST_F(Filer, HeaderLayoutOfRootAndItems) {
  auto doc = SampleDoc(1);
  const std::string bytes = Save(*doc);
  TXRawStringStream in(bytes);
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omRead, in, false, nullptr));
  // 7 and 111 are the kind and application id that TXFilerTestFiler::Register puts into
  // ExpectedHeader.
  EXPECT_TRUE(c->CheckHeaderInfo(7, 111, 0, 0, 0));
  const TXRGroupObject& g = *c->FindGroup("Doc");
  // One sample entry gives two headers: the root's at index 0 and the single item's at index 1.
  ASSERT_EQ(g.Headers.size(), 2U);
  const TXRHeaderObject& root = *g.Headers[0];
  EXPECT_EQ(root.HeaderKind, 3U);
  ASSERT_EQ(root.Count, 5);  // object, index, three entries
  const int32_t rootIDs[] = {-3, -6, -2, -1, -3};
  // Each table entry's ID is compared in table order with the expected list above.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root.Table[static_cast<size_t>(i)].ID, rootIDs[i]);
  const TXRHeaderObject& item = *g.Headers[1];
  EXPECT_EQ(item.HeaderKind, 4U);
  ASSERT_EQ(item.Count, 4);  // name, object, index, payload
  const int32_t itemIDs[] = {-1, -4, -6, -2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(item.Table[static_cast<size_t>(i)].ID, itemIDs[i]);
  std::string name;
  // Reads entry 0 of the item header, which the count comment lists as the name, and expects the
  // filer name set by SampleDoc.
  ASSERT_TRUE(c->ReadStringResource("Doc", 1, 0, name, false, nullptr));
  EXPECT_EQ(name, "name0");
}

TEST_F(Filer, DataIndexDocumentIsStoredByteForByte) {
  auto index = New<TXDataIndex>();
  // With IndexBase 2 the first added entry gets Idx 2, as the expected XML shows.
  index->DataIndex->IndexBase = 2;
  index->AddIndexEntry("Words");
  TMemoryStream xml;
  ASSERT_TRUE(ObjectToXML(index.get(), xml));
  EXPECT_EQ(xml.AsText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<objects><o name=\"\"><p name=\"ObjClassName\">TXDataIndex</p><o name=\"Obj\">"
            "<o name=\"DataIndex\"><i name=\"Words\"><p name=\"Name\">Words</p>"
            "<p name=\"Idx\">2</p></i></o></o></o></objects>\r\n");
  // Lookups ignore case, and a name without an entry yields 0 rather than a negative value.
  EXPECT_EQ(index->DataIndex->IdxOf("WORDS"), 2);
  EXPECT_EQ(index->DataIndex->IdxOf("Missing"), 0);
  index->Enabled = true;
  index->LgID = 9;
  // Clear empties the entries and also resets Enabled and LgID.
  index->Clear();
  EXPECT_EQ(index->DataIndex->Count(), 0);
  EXPECT_FALSE(index->Enabled);
  EXPECT_EQ(index->LgID, 0U);
}

TEST_F(Filer, ObjectListMembersAreRecreatedFromTheirClassNames) {
  auto doc = SampleDoc(0);
  TXObjectList<TXFilerTestShape> shapes;
  shapes.AddNew().Sides = 3;
  // The second member is a subclass, so loading it back as a circle shows the class name, not the
  // list's element type, decides what is created.
  auto& circle = shapes.Add(New<TXFilerTestCircle>());
  circle.Radius = 2.5;
  const std::string bytes = Save(*doc, 1, &shapes);

  auto back = New<TXFilerTestDoc>();
  TXObjectList<TXFilerTestShape> loaded;
  ASSERT_TRUE(Load(*back, bytes, 1, &loaded)) << LastErrorCode();
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Items(0).ClassName(), "TXFilerTestShape");
  EXPECT_EQ(loaded.Items(0).Sides, 3);
  auto* c = dynamic_cast<TXFilerTestCircle*>(&loaded.Items(1));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Radius, 2.5);
  EXPECT_EQ(c->GetFilerIndex(), 2);
}

// Filter names match ignoring case, a name with no entry matches nothing, and the listed items
// load in their saved order: 2 of the 4 entries here.
TEST_F(Filer, ItemFilterLoadsOnlyListedNames) {
  auto doc = SampleDoc(4);
  const std::string bytes = Save(*doc);
  auto back = New<TXFilerTestDoc>();
  ASSERT_TRUE(Load(*back, bytes, 0, nullptr, {"NAME1", "name3", "nobody"}));
  ASSERT_EQ(back->Entries->Count(), 2);
  EXPECT_EQ(back->Entries->Items(0).Value, "value 1");
  EXPECT_EQ(back->Entries->Items(1).Value, "value 3");
  EXPECT_EQ(back->Entries->Items(1).Payload.AsText(), "payload 3");
}

TEST_F(Filer, GroupWithoutRootAndMissingGroups) {
  // A group without a root object stores one empty stored resource.
  auto doc = SampleDoc(0);
  TXObjectList<TXFilerTestShape> shapes;
  const std::string bytes = Save(*doc, 1, &shapes);
  TXRawStringStream in(bytes);
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omRead, in, false, nullptr));
  const TXRHeaderObject& h = *c->FindGroup("Shapes")->Headers[0];
  ASSERT_EQ(h.Count, 1);
  EXPECT_EQ(h.Table[0].ID, 0);
  EXPECT_EQ(h.Table[0].Size, 0);

  // A container without the expected "Shapes" group loads all the same.
  const std::string docOnly = Save(*doc, 0);
  TXObjectList<TXFilerTestShape> none;
  auto back = New<TXFilerTestDoc>();
  EXPECT_TRUE(Load(*back, docOnly, 1, &none));
  EXPECT_EQ(back->Title, "Sample");
}

TEST_F(Filer, AFailedItemLeavesNoHalfLoadedMember) {
  auto doc = SampleDoc(2);
  std::string bytes = Save(*doc);
  // Corrupt the second item's payload (its last resource): the item fails
  // after it was added, and the group fails with it.
  TXRawStringStream in(bytes);
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omRead, in, false, nullptr));
  // Headers[2] is the second item, after the root at 0 and the first item at 1; its table entry 3
  // is the payload.
  const TXRHeaderObject& h = *c->FindGroup("Doc")->Headers[2];
  const int64_t payloadAt = h.Position + 36 + 16 * h.Count + h.DataOffset(3);
  // XOR with 0x40 flips one bit halfway into the payload, so the data changes but the container's
  // layout stays intact.
  bytes[static_cast<size_t>(payloadAt + h.Table[3].Size / 2)] ^= 0x40;
  auto back = New<TXFilerTestDoc>();
  // The return value is not checked; only the entries left afterwards are, and the failed second
  // item is gone.
  Load(*back, bytes);  // the filer ignores group results
  EXPECT_EQ(back->Entries->Count(), 1);
  EXPECT_EQ(back->Entries->Items(0).Value, "value 0");
}

TEST_F(Filer, FilesSaveIntoAppendAndStrictness) {
  test::TempDir dir;
  const auto path = dir / "data.tst";
  auto doc = SampleDoc(1);
  ASSERT_TRUE(SaveObjectToFile<TXFilerTestFiler>(*doc, 0, path));
  const auto first = std::filesystem::file_size(path);
  // A second whole-file save gives the same size, so SaveObjectToFile replaces the file instead of
  // adding to it.
  ASSERT_TRUE(SaveObjectToFile<TXFilerTestFiler>(*doc, 0, path));
  EXPECT_EQ(std::filesystem::file_size(path), first);  // a new container each time

  auto filer = New<TXFilerTestFiler>();
  filer->Register(doc.get(), 0);
  // The file already holds one root and one item; SaveIntoFile and AppendToFile each add another
  // pair, which is why six headers are expected below.
  ASSERT_TRUE(filer->SaveIntoFile(path, nullptr, false));
  ASSERT_TRUE(filer->AppendToFile(path, nullptr, false));
  EXPECT_GT(std::filesystem::file_size(path), 2 * first);
  {
    TFileStream f(path, fmOpenRead);
    auto c = New<TXQStream>();
    ASSERT_TRUE(c->OpenStream(omRead, f, false, nullptr));
    EXPECT_TRUE(c->EndSeen());
    ASSERT_EQ(c->Groups().Count(), 1);  // the appended group record joined the first
    EXPECT_EQ(c->Groups().Items(0).Headers.size(), 6U);  // three saves of root + item
  }

  // A strict filer refuses a chain without end record; a lenient one loads it.
  std::filesystem::resize_file(path, first - 16);
  auto back = New<TXFilerTestDoc>();
  // LoadObjectFromFile uses a filer without Strict, so the cut file still loads its title.
  EXPECT_TRUE(LoadObjectFromFile<TXFilerTestFiler>(*back, 0, path));
  EXPECT_EQ(back->Title, "Sample");
  auto strict = New<TXFilerTestFiler>();
  strict->Strict = true;
  strict->Register(back.get(), 0);
  EXPECT_FALSE(strict->LoadFromFile(path));
  EXPECT_EQ(LastErrorCode(), kErrNoEndRecord);
}

TEST_F(Filer, FileErrors) {
  test::TempDir dir;
  auto doc = New<TXFilerTestDoc>();
  const auto missing = dir / "missing.tst";
  // The wrapper function reports a missing file as kErrFileMissing with the path as the error
  // text.
  EXPECT_FALSE(LoadObjectFromFile<TXFilerTestFiler>(*doc, 0, missing));
  EXPECT_EQ(LastErrorCode(), kErrFileMissing);
  EXPECT_EQ(LastErrorText(), missing.string());

  auto filer = New<TXFilerTestFiler>();
  filer->Register(doc.get(), 0);
  // A filer's own LoadFromFile reports the same missing file differently: kErrFileOpen, with the
  // system error ENOENT as the sub code.
  EXPECT_FALSE(filer->LoadFromFile(missing));
  EXPECT_EQ(LastErrorCode(), kErrFileOpen);
  EXPECT_EQ(LastErrorSubCode(), ENOENT);
  EXPECT_FALSE(filer->SaveToFile(dir / "no-such-folder" / "x.tst"));
  EXPECT_EQ(LastErrorCode(), kErrFileOpen);

  // A container of another application is refused by the header check.
  auto other = New<TXFilerTestFiler>();
  other->Register(doc.get(), 0);
  // Changed after Register, because Register itself resets ExpectedHeader; the saved container
  // then carries application id 222, and the filer expecting 111 refuses it.
  other->ExpectedHeader.AppID = 222;
  const std::string bytes = other->SaveToRawString();
  EXPECT_FALSE(filer->LoadFromRawString(bytes));
  EXPECT_EQ(LastErrorCode(), kErrVersion);
  // With the second argument true the same refusal is thrown as EXError instead of returned.
  EXPECT_THROW(filer->LoadFromRawString(bytes, true), EXError);
}

TEST_F(Filer, StreamItemsTravelThroughTheStreamsGroup) {
  TXStreamCollection<> items;
  TXStreamItem& a = items.Add();
  a.SetDisplayName("logo");
  a.Data->DataClass = "TPngImage";
  a.Data->DataStream.Assign(std::string(5000, 'p'));
  auto filer = New<TXRStreamFiler>();
  // No root object is registered; the stream items group carries all the data and is named
  // "Streams" without a name being passed.
  filer->Register(nullptr, 0);
  auto& group = AddFilerGroup<TXRStreamItemsFilerGroup>(*filer, &items, nullptr);
  EXPECT_EQ(group.Name, "Streams");
  const std::string bytes = filer->SaveToRawString();
  ASSERT_FALSE(bytes.empty());

  TXStreamCollection<> back;
  auto loader = New<TXRStreamFiler>();
  loader->Register(nullptr, 0);
  AddFilerGroup<TXRStreamItemsFilerGroup>(*loader, &back, nullptr);
  ASSERT_TRUE(loader->LoadFromRawString(bytes));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0).DisplayName(), "logo");
  EXPECT_EQ(back.Items(0).Data->DataClass, "TPngImage");
  EXPECT_EQ(back.Items(0).Data->DataStream.AsText(), std::string(5000, 'p'));
}

}  // namespace
}  // namespace vx
