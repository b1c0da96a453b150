/*
 * Exercises TXStreamObject, which holds a byte payload in DataStream with Compressed, DataClass
 * and StoreData settings. It covers its binary properties, its compressed reader, loading from
 * files and streams, Assign, and its round trip through the XML object document. RecordingFiler
 * stands in for a real property filer, so tests can capture each binary property's reader and the
 * bytes its writer produces without building a document. Tests that go through ObjectToXML or
 * ObjectFromXML call RegisterPersistClasses first, because reading recreates the object by class
 * name.
 */
#include "persist/stream_object.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>

#include "core/error.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"
#include "persist/zstream.h"
#include "temp_dir.h"
#include "test_data.h"
#include "zlib_bomb.h"

namespace vx {
namespace {

// Records which binary properties an object defines and what it writes.
class RecordingFiler : public TXPropertyFiler {
 public:
  void DefineBinaryProperty(std::string_view name, const StreamProc& read, const StreamProc& write,
                            bool hasData) override {
    // The reader is kept even when hasData is false, so a test can still read into an empty object
    // through the captured callback, as the CData round trip does.
    readers[std::string(name)] = read;
    // Writers run only for properties that declare data, so an object with nothing to store leaves
    // written empty; the StoreData and empty-object checks rely on that.
    if (!hasData) return;
    TMemoryStream m;
    write(m);
    written[std::string(name)] = std::string(m.AsText());
  }
  std::map<std::string, StreamProc> readers;
  std::map<std::string, std::string> written;
};

TEST(StreamObject, ConstructedFromItsClassWithDataAndDefaults) {
  // Created through the class record rather than New, to check that the class's factory yields a
  // TXStreamObject with the default flags.
  std::unique_ptr<TObject> obj = TXStreamObject::StaticClass().Create();
  auto* so = dynamic_cast<TXStreamObject*>(obj.get());
  ASSERT_NE(so, nullptr);
  EXPECT_FALSE(so->Compressed);
  EXPECT_TRUE(so->IsEmpty());
  EXPECT_TRUE(so->StoreData());
}

TEST(StreamObject, BinaryPropertiesFollowCompressionAndTheStoredFlag) {
  const std::string bytes = test::MixedBytes(100);
  auto so = New<TXStreamObject>();
  so->DataStream.Assign(bytes);

  RecordingFiler plain;
  so->DefineProperties(plain);
  EXPECT_EQ(plain.written.size(), 1U);
  // Uncompressed, exactly one property, Data, carries the raw bytes unchanged.
  EXPECT_EQ(plain.written["Data"], bytes);

  // Switching Compressed on the same object replaces Data with CData, so here only CData carries
  // bytes.
  so->Compressed = true;
  RecordingFiler packed;
  so->DefineProperties(packed);
  ASSERT_EQ(packed.written.count("CData"), 1U);
  EXPECT_EQ(packed.written.count("Data"), 0U);
  // Reading CData back restores the uncompressed bytes.
  auto back = New<TXStreamObject>();
  TMemoryStream cdata;
  cdata.Assign(packed.written["CData"]);
  RecordingFiler reader;
  back->DefineProperties(reader);
  // A fresh object's filer supplies the CData reader; feeding it the captured compressed bytes
  // must inflate them back into DataStream.
  reader.readers["CData"](cdata);
  EXPECT_EQ(back->DataStream.AsText(), bytes);

  // Turning StoreData off suppresses the binary properties and also makes the DataStream property
  // report itself as not stored.
  so->SetStoreData(false);
  RecordingFiler none;
  so->DefineProperties(none);
  EXPECT_TRUE(none.written.empty());
  EXPECT_FALSE(so->ClassType().FindProperty("DataStream")->IsStored(*so));

  // An object with no bytes defines no data even with storing on.
  auto empty = New<TXStreamObject>();
  RecordingFiler emptyFiler;
  empty->DefineProperties(emptyFiler);
  EXPECT_TRUE(emptyFiler.written.empty());
}

TEST(StreamObject, CorruptCompressedDataKeepsWhatCameBeforeTheError) {
  auto so = New<TXStreamObject>();
  TMemoryStream garbage;
  garbage.Assign("not a zlib stream");
  // The input is not a zlib stream, so inflation fails at once and nothing is appended.
  so->ReadCompressedData(garbage);  // ends quietly
  EXPECT_TRUE(so->IsEmpty());
}

TEST(StreamObject, TruncatedCompressedDataKeepsEveryByteZlibRecovers) {
  const std::string bytes = test::MixedBytes(300000);
  std::string packed(compressBound(bytes.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6),
            Z_OK);
  // Halving the compressed size cuts the deflate stream mid-block, so zlib can recover only a
  // prefix of the payload.
  packed.resize(packedSize / 2);  // cut in the middle of a deflate block

  // What zlib itself recovers from the cut stream, in one call.
  std::string recovered(bytes.size(), '\0');
  z_stream z{};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(recovered.data());
  z.avail_out = static_cast<uInt>(recovered.size());
  // With output room for the whole payload, one Z_SYNC_FLUSH call emits every byte zlib can decode
  // from the cut input; total_out is the reference length the object's reader must match.
  inflate(&z, Z_SYNC_FLUSH);
  recovered.resize(z.total_out);
  inflateEnd(&z);
  // A remainder of zero would put the cut exactly on a 64 KiB boundary; the test needs it inside a
  // read, so that a partly filled final read is exercised.
  ASSERT_GT(recovered.size() % 0x10000, 0U) << "the cut must fall inside a 64 KiB read";

  auto so = New<TXStreamObject>();
  TMemoryStream cut;
  cut.Assign(packed);
  so->ReadCompressedData(cut);
  EXPECT_EQ(so->DataStream.Size(), static_cast<int64_t>(recovered.size()));
  EXPECT_TRUE(so->DataStream.AsText() == recovered);
  // The recovered bytes must be a true prefix of the original, not merely the same length.
  EXPECT_EQ(recovered, bytes.substr(0, recovered.size()));
}

// CData that inflates beyond the limit (1 GiB and 259 bytes here) fails the
// whole document, and is counted, not held, on the way: a document of a few
// megabytes cannot ask for gigabytes.
TEST(StreamObject, CompressedDataBeyondTheInflateLimitFailsTheDocument) {
  RegisterPersistClasses();
  auto so = New<TXStreamObject>();
  so->Compressed = true;
  // A compressed one-byte object guarantees the document has a CData element whose content can be
  // swapped out.
  so->DataStream.Assign("x");
  TMemoryStream xml;
  ASSERT_TRUE(ObjectToXML(so.get(), xml));
  std::string text(xml.AsText());
  const std::string open = "<p name=\"CData\">";
  const size_t from = text.find(open) + open.size();
  // If the tag were missing, find returns npos and adding the tag length wraps around, so
  // comparing against npos plus that length detects the miss.
  ASSERT_NE(from, std::string::npos + open.size());
  std::string hex;
  // Each bomb byte becomes two uppercase hex digits, high nibble first, which is the text form the
  // binary property reader parses.
  for (const char c : test::ZeroBomb(uint64_t{kMaxInflatedSize} + 259)) {
    hex += "0123456789ABCDEF"[static_cast<uint8_t>(c) >> 4];
    hex += "0123456789ABCDEF"[static_cast<uint8_t>(c) & 15];
  }
  // Only the CData content up to the next closing tag is replaced, so the rest of the document
  // stays well formed.
  text.replace(from, text.find("</p>", from) - from, hex);
  TMemoryStream hostile;
  hostile.Assign(text);
  // The whole read fails and reports a read error rather than returning a partly filled object.
  EXPECT_EQ(ObjectFromXML(hostile), nullptr);
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

TEST(StreamObject, LoadFromFileTakesTheLowerCaseExtension) {
  test::TempDir dir;
  const auto path = dir.Write("X.PNG", "\x89PNG fake image");
  auto so = New<TXStreamObject>();
  so->Version = "1.0";
  ASSERT_TRUE(so->LoadFromFile(path, true));
  // DataClass is the file extension with its dot, lowered: X.PNG gives .png, while FileName keeps
  // the original case and Size counts the 15 payload bytes.
  EXPECT_EQ(so->DataClass, ".png");
  EXPECT_EQ(so->Size, 15);
  EXPECT_EQ(so->FileName, "X.PNG");
  EXPECT_TRUE(so->Version.empty());  // cleared first
  // A failed load leaves the object empty with no DataClass, rather than still holding the earlier
  // file.
  EXPECT_FALSE(so->LoadFromFile(dir / "missing.png"));
  EXPECT_TRUE(so->IsEmpty());
  EXPECT_TRUE(so->DataClass.empty());
}

TEST(StreamObject, LoadFromStreamCopiesFromThePosition) {
  TMemoryStream source;
  source.Assign("skip:payload");
  // Position 5 is just past "skip:", so only the 7 bytes of "payload" are copied, and Size follows
  // them.
  source.SetPosition(5);
  auto so = New<TXStreamObject>();
  // The first argument goes straight into DataClass, unlike LoadFromFile, which derives it from
  // the extension.
  ASSERT_TRUE(so->LoadFromStream("TPngImage", source));
  EXPECT_EQ(so->DataStream.AsText(), "payload");
  EXPECT_EQ(so->Size, 7);
  EXPECT_EQ(so->DataClass, "TPngImage");
}

TEST(StreamObject, AssignCopiesDataAndSetsSize) {
  auto source = New<TXCustomSizeStreamObject>();
  source->SetName("logo");
  source->DataStream.Assign("12345");
  source->Size = 999;  // stale: Assign takes the data's real size
  source->DataClass = "TPngImage";
  source->Compressed = true;
  source->Width = 48;
  source->Height = 32;
  source->TimeStamp = 45667.5;

  auto dest = New<TXCustomSizeStreamObject>();
  dest->Assign(source.get());
  EXPECT_EQ(dest->DataStream.AsText(), "12345");
  EXPECT_EQ(dest->Size, 5);
  EXPECT_EQ(dest->GetName(), "logo");
  EXPECT_EQ(dest->DataClass, "TPngImage");
  EXPECT_TRUE(dest->Compressed);
  EXPECT_EQ(dest->Width, 48);
  EXPECT_EQ(dest->Height, 32);
  EXPECT_EQ(dest->TimeStamp, 45667.5);

  // Assigning an object to itself must not clear the data before it is copied.
  dest->Assign(dest.get());  // self-assignment keeps the data
  EXPECT_EQ(dest->DataStream.AsText(), "12345");

  TXStreamCollection<> items;
  items.Add();
  // An item collection is not a stream object, so Assign throws EConvertError instead of copying
  // anything.
  EXPECT_THROW(dest->Assign(&items), EConvertError);
}

TEST(StreamItem, AssignsFromItemsAndObjectsAndPassesStoreData) {
  TXStreamCollection<> items;
  TXStreamItem& a = items.Add();
  a.SetDisplayName("Words");
  a.Data->DataStream.Assign("abc");
  TXStreamItem& b = items.Add();
  b.Assign(&a);
  EXPECT_EQ(b.DisplayName(), "Words");
  EXPECT_EQ(b.Data->DataStream.AsText(), "abc");
  // Assigning item to item copies the payload into b's own Data object; the two items never share
  // one.
  EXPECT_NE(b.Data.get(), a.Data.get());

  auto object = New<TXStreamObject>();
  object->DataStream.Assign("from object");
  // An item also accepts a bare stream object and copies it into its Data.
  b.Assign(object.get());
  EXPECT_EQ(b.Data->DataStream.AsText(), "from object");

  // The item passes its StoreData setting through to its Data object.
  b.SetStoreData(false);
  EXPECT_FALSE(b.Data->StoreData());
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
  // IndexOfName still finds a's "Words" at index 0 when asked for "words", so matching ignores
  // case.
  EXPECT_EQ(items.IndexOfName("words"), 0);
}

// Through the real object document: which binary properties land in the XML
// and what reads back.
TEST(StreamObject, ObjectDocumentCarriesDataOrCData) {
  RegisterPersistClasses();
  const std::string bytes = test::MixedBytes(100);
  struct Case {
    bool compressed;
    bool stored;
    bool empty;
    const char* present;  // the binary property expected in the document
  };
  // Data appears only for stored uncompressed bytes and CData only for stored compressed bytes;
  // unstored or empty objects write neither, while DataClass is written in every case.
  const Case cases[] = {
      {false, true, false, "<p name=\"Data\">"},
      {true, true, false, "<p name=\"CData\">"},
      {true, false, false, nullptr},
      {false, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compressed << c.stored << c.empty);
    auto so = New<TXStreamObject>();
    so->Compressed = c.compressed;
    so->DataClass = ".bin";
    if (!c.empty) so->DataStream.Assign(bytes);
    so->SetStoreData(c.stored);
    TMemoryStream xml;
    ASSERT_TRUE(ObjectToXML(so.get(), xml));
    const std::string text(xml.AsText());
    EXPECT_EQ(text.find("<p name=\"Data\">") != std::string::npos,
              c.present != nullptr && !c.compressed);
    EXPECT_EQ(text.find("<p name=\"CData\">") != std::string::npos,
              c.present != nullptr && c.compressed);
    EXPECT_NE(text.find("<p name=\"DataClass\">.bin</p>"), std::string::npos);

    // Rewinding the same stream reads back the document just written.
    xml.SetPosition(0);
    std::unique_ptr<TObject> back = ObjectFromXML(xml);
    auto* read = dynamic_cast<TXStreamObject*>(back.get());
    ASSERT_NE(read, nullptr);
    // Compressed survives the round trip even when no bytes were written.
    EXPECT_EQ(read->Compressed, c.compressed);
    EXPECT_EQ(read->DataStream.AsText(), c.present != nullptr ? bytes : "");
  }
}

TEST(StreamBox, HoldsOneOwnedStreamObject) {
  TXStreamBox<> box;
  ASSERT_NE(box.Data, nullptr);
  // The Data property hands out the box's own owned object, so the pointers are equal.
  EXPECT_EQ(box.ClassType().FindProperty("Data")->GetObject(box), box.Data.get());
  RegisterStreamObjectClasses();
  EXPECT_EQ(FindClass("TXStreamObject"), &TXStreamObject::StaticClass());
}

}  // namespace
}  // namespace vx
