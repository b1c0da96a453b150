/*
 * Tests for the TXQStream container. Writers go through OpenStream or OpenFileForAppend, add
 * groups, and fill each header between BeginHeader and EndHeader. Readers scan the whole record
 * chain when they open. The container starts with a 107-byte file header. After it come 16-byte
 * link records, each holding a signature, a CRC at +4 and the next offset at +8, and each followed
 * by a group or header record; an end record closes the chain. The tests check that layout,
 * compression, progress weights, base offsets and appending, and that damaged or hostile chains
 * fail with a recorded error code.
 */
#include "persist/container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/error.h"
#include "engine/progress.h"
#include "engine/worker.h"
#include "persist/container_format.h"
#include "persist/crc.h"
#include "persist/memory_stream.h"
#include "persist/stream_adapters.h"
#include "temp_dir.h"
#include "test_data.h"

namespace vx {
namespace {

using container::GetI64;
using container::GetU32;

// Returns the four signature bytes at offset, for example "XXNQ" for a link.
std::string Sig(const TMemoryStream& m, int64_t offset) {
  return std::string(m.AsText().substr(static_cast<size_t>(offset), 4));
}

// The next offset sits 8 bytes into a link record, after the signature and the CRC.
int64_t LinkNext(const TMemoryStream& m, int64_t offset) {
  return GetI64(m.Bytes().data() + offset + 8);
}

// These values are what CheckHeaderInfo compares against later. Changing the version to 511 makes
// that check fail with kErrVersion.
TXRStreamInfo LanguageInfo() {
  TXRStreamInfo info;
  info.Kind = 100;
  info.AppID = 111;
  info.AppVer = 510;
  info.Name = "Language";
  return info;
}

// Writes a language-sized container: one group "Language", one root header
// with three resources (two compressed XML documents and a word table).
void WriteLanguage(TStream& out, const std::string& project, const std::string& index,
                   const std::string& words, int64_t base = 0) {
  // ASSERT in this void helper only returns from the helper, so callers go on with whatever was
  // written so far.
  auto c = New<TXQStream>();
  c->SetHeaderInfo(LanguageInfo());
  ASSERT_TRUE(c->OpenStream(omCreate | omWrite, out, false, nullptr, base));
  ASSERT_TRUE(c->AddGroupByName("Language", nullptr, false, nullptr));
  ASSERT_TRUE(c->BeginHeaderByName("Language", container::kHeaderKindRoot, 3, false, nullptr));
  ASSERT_TRUE(c->WriteStringResource(-3, project, false, nullptr));
  ASSERT_TRUE(c->WriteStringResource(-6, index, false, nullptr));
  // The table holds exactly three entries, filled in order: index 0 is project (-3), index 1 is
  // index (-6) and index 2 is words (-2).
  ASSERT_TRUE(c->WriteStringResource(-2, words, false, nullptr));
  ASSERT_TRUE(c->EndHeader(nullptr));
  c->Close();
}

std::unique_ptr<TXQStream> OpenForRead(TStream& in, int64_t base = 0) {
  auto c = New<TXQStream>();
  // This is EXPECT rather than ASSERT because the helper returns a value. It returns the object
  // even when the open failed, and the error code goes into the failure message.
  EXPECT_TRUE(c->OpenStream(omRead, in, false, nullptr, base)) << LastErrorCode();
  return c;
}

TEST(Container, EmptyContainerIs107BytesAndScansWithoutEndRecord) {
  TMemoryStream m;
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omCreate | omWrite, m, false, nullptr));
  c->Close();
  // An empty container is just the 107-byte file header. No end record is written, yet the reader
  // still opens it and only records kErrNoEndRecord.
  EXPECT_EQ(m.Size(), 107);
  EXPECT_EQ(Sig(m, 0), "XXFQ");
  auto r = OpenForRead(m);
  EXPECT_FALSE(r->EndSeen());
  EXPECT_EQ(LastErrorCode(), kErrNoEndRecord);
  EXPECT_EQ(r->Groups().Count(), 0);
}

TEST(Container, LanguageSizedContainerMatchesTheWorkedLayout) {
  TMemoryStream m;
  WriteLanguage(m, "<objects/>", "<index/>", "00000001=9\r\n");
  EXPECT_EQ(Sig(m, 107), "XXNQ");
  // The first link takes bytes 107 to 122 and its group record starts at 123. 123 + 93 = 216 is
  // the next link, and 216 + 16 = 232 is the header record.
  EXPECT_EQ(LinkNext(m, 107), 216);  // behind the 93-byte group record
  EXPECT_EQ(Sig(m, 123), "XXGQ");
  EXPECT_EQ(Sig(m, 216), "XXNQ");
  EXPECT_EQ(Sig(m, 232), "XXHQ");
  const int64_t endAt = LinkNext(m, 216);
  EXPECT_EQ(Sig(m, endAt), "XXEQ");
  // The end record is the last 16 bytes of the file.
  EXPECT_EQ(m.Size(), endAt + 16);

  auto r = OpenForRead(m);
  EXPECT_TRUE(r->EndSeen());
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(r->CheckHeaderInfo(100, 111, 510, 0, 0));
  ASSERT_EQ(r->Groups().Count(), 1);
  const TXRGroupObject& g = r->Groups().Items(0);
  EXPECT_EQ(g.Name(), "Language");
  // Group and header Position values point at the records themselves, not at the links in front of
  // them.
  EXPECT_EQ(g.Position, 123);
  ASSERT_EQ(g.Headers.size(), 1U);
  EXPECT_EQ(g.Headers[0]->Position, 232);
  EXPECT_EQ(g.Headers[0]->Count, 3);
  std::string text;
  ASSERT_TRUE(r->ReadStringResource("Language", 0, 2, text, false, nullptr));
  EXPECT_EQ(text, "00000001=9\r\n");
  EXPECT_FALSE(r->CheckHeaderInfo(100, 111, 511, 0, 0));
  EXPECT_EQ(LastErrorCode(), kErrVersion);
}

TEST(Container, ResourcesStoredCompressedAndEmptyReadBack) {
  const std::string big = test::MixedBytes(200000);
  TMemoryStream m;
  auto c = New<TXQStream>();
  // omRead is added so that this writer could also read back, though the test reads through a
  // separate reader.
  ASSERT_TRUE(c->OpenStream(omCreate | omWrite | omRead, m, false, nullptr));
  ASSERT_TRUE(c->AddGroupByName("Data", "group bytes", false, nullptr));
  ASSERT_TRUE(c->BeginHeaderByName("Data", 4, 4, false, nullptr));
  ASSERT_TRUE(c->AddResourceFromBuffer(2, big.data(), nullptr, static_cast<int32_t>(big.size())));
  ASSERT_TRUE(c->AddResourceFromBuffer(-2, big.data(), nullptr, static_cast<int32_t>(big.size())));
  ASSERT_TRUE(c->AddResourceFromBuffer(-3, "", nullptr, 0));
  ASSERT_TRUE(c->EndHeader(nullptr));  // the fourth entry was never filled
  c->Close();

  auto r = OpenForRead(m);
  const TXRGroupObject* g = r->FindGroup("Data");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Data.AsText(), "group bytes");
  const TXRHeaderObject& h = *g->Headers[0];
  EXPECT_EQ(h.Table[0].Size, static_cast<int64_t>(big.size()));
  // The positive ID 2 is stored at full size while the same bytes under -2 take fewer bytes. The
  // expectations tie the shrinking to the negative ID.
  EXPECT_LT(h.Table[1].Size, static_cast<int64_t>(big.size()));
  EXPECT_EQ(h.Table[2].Size, 0);
  // The empty resource has size 0 and CRC 0, which matches CrcOfBuffer of an empty buffer.
  EXPECT_EQ(h.Table[2].CRC, 0U);
  // The table was declared with 4 entries but only 3 were added. The unfilled entry keeps ID 0 and
  // still reads back as empty, as the loop below checks.
  EXPECT_EQ(h.Table[3].ID, 0);
  for (uint16_t i = 0; i < 4; ++i) {
    TMemoryStream out;
    ASSERT_TRUE(r->ReadResource(h, i, nullptr, out)) << i;
    EXPECT_EQ(out.AsText(), i < 2 ? big : "") << i;
  }
}

// Notes the progress value at every write into the memory stream it wraps.
class ProgressNotingStream : public TXStreamWrapper {
 public:
  ProgressNotingStream(TMemoryStream& memory, const IXProgress& progress)
      : TXStreamWrapper(&memory, false), progress_(progress) {}
  int64_t Write(const void* buffer, int64_t count) override {
    seen.insert(progress_.GetValue());
    return TXStreamWrapper::Write(buffer, count);
  }
  std::set<int32_t> seen;

 private:
  const IXProgress& progress_;
};

TEST(Container, HeaderWithStreamWeighsItsStepsTenEightyTen) {
  auto worker = New<TXCustomWorker>();
  auto progress = New<TXProgressOwner>();
  worker->SetProgress(progress.get());
  progress->SetMax(100);
  TMemoryStream memory;
  ProgressNotingStream m(memory, *progress);
  auto c = New<TXQStream>();
  ASSERT_TRUE(c->OpenStream(omCreate | omWrite, m, false, nullptr));
  ASSERT_TRUE(c->AddGroupByName("Data", nullptr, false, nullptr));
  TMemoryStream data(test::MixedBytes(5000));
  // The set is cleared so that writes from OpenStream and AddGroupByName do not count; only
  // WriteHeaderWithStream's writes are judged.
  m.seen.clear();
  ASSERT_TRUE(c->WriteHeaderWithStream("Data", 3, data, -3, false, worker.get()));
  // Writes while beginning (0), while storing the resource (10 % done) and
  // while ending the header (90 % done).
  EXPECT_EQ(m.seen, (std::set<int32_t>{0, 100, 900}));
  // A finished step reads 1000 even though SetMax was given 100, matching the 0/100/900 scale
  // above.
  EXPECT_EQ(progress->GetValue(), 1000);
  // progress was declared after worker and is destroyed first, so the worker is detached from it
  // before either goes away.
  worker->SetProgress(nullptr);
}

TEST(Container, WrongIndexOrIDAnswersFalseWithoutTouchingTheStream) {
  TMemoryStream m;
  WriteLanguage(m, "p", "i", "w");
  auto r = OpenForRead(m);
  const int64_t pos = m.Position();
  TMemoryStream out;
  const TXRHeaderObject& h = *r->FindGroup("Language")->Headers[0];
  // Index 3 is past the three-entry table. The read fails, and the unchanged Position shows it was
  // rejected before any seek.
  EXPECT_FALSE(r->ReadResource(h, 3, nullptr, out));
  EXPECT_EQ(m.Position(), pos);
  EXPECT_FALSE(r->ReadResourceByID("Language", 6, 0, 0, out, false, nullptr));  // entry 0 is -3
  EXPECT_EQ(m.Position(), pos);
  EXPECT_FALSE(r->ReadResourceByIndex("Missing", 0, 0, out, false, nullptr));
  // The group has a single header, so header index 1 does not exist.
  EXPECT_FALSE(r->ReadResourceByIndex("Language", 1, 0, out, false, nullptr));
  EXPECT_EQ(m.Position(), pos);
  // IDs are matched by absolute value: asking for 3 finds the entry stored as -3.
  ASSERT_TRUE(r->ReadResourceByID("Language", 3, 0, 0, out, false, nullptr));  // |−3| = 3
  EXPECT_EQ(out.AsText(), "p");
}

TEST(Container, WorksAtAnyBaseOffset) {
  TMemoryStream m;
  // The prefix string is exactly 29 bytes, so the container starts at offset 29 in the stream.
  m.WriteBuffer("prefix bytes of a larger file", 29);
  WriteLanguage(m, "project", "index", "words", 29);
  auto r = OpenForRead(m, 29);
  EXPECT_TRUE(r->EndSeen());
  // Positions are stored relative to the base, so the group is at 123 just as it is with base 0.
  EXPECT_EQ(r->FindGroup("Language")->Position, 123);  // relative to the base

  // The same bytes moved to another base read the same.
  TMemoryStream moved;
  moved.WriteBuffer("xy", 2);
  // Copies only the container's bytes behind a new 2-byte prefix. Nothing inside needs changing
  // for the new base.
  moved.WriteBuffer(m.Bytes().data() + 29, m.Size() - 29);
  auto r2 = OpenForRead(moved, 2);
  std::string text;
  ASSERT_TRUE(r2->ReadStringResource("Language", 0, 1, text, false, nullptr));
  EXPECT_EQ(text, "index");
}

TEST(Container, AppendingOverwritesTheEndRecord) {
  test::TempDir dir;
  const auto path = dir / "undo.dat";
  {
    auto c = New<TXQStream>();
    // The first OpenFileForAppend creates the file and adds group 1. Later runs can then add
    // headers that refer to it by ID.
    ASSERT_TRUE(c->OpenFileForAppend(omWrite, path, false, nullptr));  // creates it
    ASSERT_TRUE(c->AddGroup(1, "Data", nullptr, nullptr));
  }
  for (int run = 0; run < 2; ++run) {
    auto c = New<TXQStream>();
    ASSERT_TRUE(c->OpenFileForAppend(omWrite, path, false, nullptr));
    EXPECT_TRUE(c->InAppendMode());
    // Append mode skips the scan, so no groups are known. BeginHeader therefore has to name group
    // ID 1 directly.
    EXPECT_EQ(c->Groups().Count(), 0);  // nothing is scanned
    ASSERT_TRUE(c->BeginHeader(1, 4, nullptr, 1));
    const std::string text = "run " + std::to_string(run);
    ASSERT_TRUE(
        c->AddResourceFromBuffer(-1, text.data(), nullptr, static_cast<int32_t>(text.size())));
    ASSERT_TRUE(c->EndHeader(nullptr));
  }
  auto r = New<TXQStream>();
  ASSERT_TRUE(r->OpenFile(omRead, path, false, nullptr));
  EXPECT_TRUE(r->EndSeen());
  ASSERT_EQ(r->Groups().Count(), 1);
  // Both runs' headers sit in one chain that still has an end record. Each append wrote over the
  // previous end record instead of leaving it in the middle.
  ASSERT_EQ(r->Groups().Items(0).Headers.size(), 2U);
  std::string text;
  ASSERT_TRUE(r->ReadStringResource("Data", 1, 0, text, false, nullptr));
  EXPECT_EQ(text, "run 1");
}

TEST(Container, ChainsWithoutEndRecordScanWith47) {
  TMemoryStream full;
  WriteLanguage(full, "p", "i", "w");
  // 216 is the link in front of the header record, so both kinds of damage keep the group record
  // whole.
  const int64_t secondLink = 216;
  struct Case {
    const char* what;
    std::function<void(TMemoryStream&)> damage;
  };
  const Case cases[] = {
      {"cut after a complete record", [&](TMemoryStream& m) { m.SetSize(secondLink); }},
      {"zero link",
       [&](TMemoryStream& m) {
         std::memset(m.Memory() + secondLink + 4, 0, 12);  // next 0 (its CRC is 0 too)
       }},
  };
  for (const Case& c : cases) {
    TMemoryStream m;
    m.Assign(full.Bytes());
    c.damage(m);
    auto r = OpenForRead(m);
    // In both cases the scan stops quietly: there is no end record, the container is not Damaged,
    // and the group before the stop is still found.
    EXPECT_FALSE(r->EndSeen()) << c.what;
    EXPECT_FALSE(r->Damaged()) << c.what;
    EXPECT_EQ(LastErrorCode(), kErrNoEndRecord) << c.what;
    EXPECT_EQ(r->Groups().Count(), 1) << c.what;
  }
}

// Builds a container record by record, for layouts a writer never makes.
class ChainBuilder {
 public:
  ChainBuilder() {
    c_ = New<TXQStream>();
    EXPECT_TRUE(c_->OpenStream(omCreate | omWrite, m, false, nullptr));
  }
  void Group(uint32_t id, const std::string& name) {
    EXPECT_TRUE(c_->AddGroup(id, name, nullptr, nullptr));
  }
  void Header(uint32_t groupID, const std::string& text) {
    EXPECT_TRUE(c_->BeginHeader(groupID, 4, nullptr, 1));
    EXPECT_TRUE(
        c_->AddResourceFromBuffer(1, text.data(), nullptr, static_cast<int32_t>(text.size())));
    EXPECT_TRUE(c_->EndHeader(nullptr));
  }
  // m is declared before c_, so it is built first and destroyed last. The container never writes
  // into a stream that is already gone.
  TMemoryStream m;

 private:
  std::unique_ptr<TXQStream> c_;
};

TEST(Container, HeaderBeforeItsGroupJoinsAPlaceholderTheGroupFills) {
  ChainBuilder b;
  // Group 7 has no record yet when this header is written. The reader files it under a placeholder
  // group that the later record names and positions.
  b.Header(7, "early");
  b.Group(7, "Late");
  b.Header(7, "after");
  auto r = OpenForRead(b.m);
  ASSERT_EQ(r->Groups().Count(), 1);
  const TXRGroupObject& g = r->Groups().Items(0);
  EXPECT_EQ(g.Name(), "Late");
  EXPECT_GT(g.Position, 0);
  ASSERT_EQ(g.Headers.size(), 2U);
  std::string text;
  ASSERT_TRUE(r->ReadStringResource("Late", 0, 0, text, false, nullptr));
  EXPECT_EQ(text, "early");
}

TEST(Container, DuplicateGroupIDsKeepTheFirst) {
  ChainBuilder b;
  b.Group(1, "First");
  b.Group(1, "Second");
  b.Header(1, "joins the first");
  auto r = OpenForRead(b.m);
  ASSERT_EQ(r->Groups().Count(), 1);
  EXPECT_EQ(r->Groups().Items(0).Name(), "First");
  EXPECT_EQ(r->Groups().Items(0).Headers.size(), 1U);
  // ID 1 is taken, so the next free group ID is 2.
  EXPECT_EQ(r->NewGroupID(), 2U);
}

TEST(Container, CopyToDropsDeletedRecordsAndRechains) {
  ChainBuilder b;
  b.Group(1, "Keep");
  b.Header(1, "one");
  b.Header(1, "two");
  b.Header(1, "three");
  b.Group(2, "Drop");
  b.Header(2, "gone");
  auto r = OpenForRead(b.m);
  // Setting these bytes in the reader's in-memory records marks the objects deleted for CopyTo.
  // Header "two" and the whole "Drop" group, with its header, are left out of the copy.
  r->Groups().Items(0).Headers[1]->Reserved[1] = 1;  // deleted
  r->Groups().Items(1).NameArea[52] = 1;             // deleted
  TMemoryStream copy;
  ASSERT_TRUE(r->CopyTo(copy, nullptr, false));
  EXPECT_LT(copy.Size(), b.m.Size());
  auto c = OpenForRead(copy);
  EXPECT_TRUE(c->EndSeen());
  ASSERT_EQ(c->Groups().Count(), 1);
  ASSERT_EQ(c->Groups().Items(0).Headers.size(), 2U);
  std::string text;
  ASSERT_TRUE(c->ReadStringResource("Keep", 1, 0, text, false, nullptr));
  // After the rechain, header index 1 of "Keep" is the former third header, "three".
  EXPECT_EQ(text, "three");
}

TEST(Container, EveryChecksumMismatchGives41) {
  TMemoryStream clean;
  WriteLanguage(clean, "project xml", "index xml", "word table");
  auto r = OpenForRead(clean);
  const TXRHeaderObject& h = *r->FindGroup("Language")->Headers[0];
  // A header record is 36 bytes (8 bytes of signature and CRC, then a 28-byte body). A 16-byte
  // table entry follows for each resource, then the resource data.
  const int64_t tableAt = h.Position + 36;
  const int64_t dataAt = tableAt + 16 * h.Count;
  struct Case {
    const char* what;
    int64_t offset;
    bool duringScan;
  };
  const Case cases[] = {
      {"file header body", 20, true}, {"file header CRC", 5, true},
      {"link CRC", 107 + 4, true},    {"link next offset", 107 + 9, true},
      {"group body", 123 + 40, true}, {"header body", h.Position + 12, true},
      {"table", tableAt + 2, true},   {"compressed resource", dataAt + 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream m;
    m.Assign(clean.Bytes());
    // Flips a single bit at each offset. Every damaged place except the compressed data is caught
    // while OpenStream scans.
    m.Memory()[c.offset] ^= 0x10;
    auto damaged = New<TXQStream>();
    const bool opened = damaged->OpenStream(omRead, m, false, nullptr);
    if (c.duringScan) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(LastErrorCode(), kErrSignature);
      continue;
    }
    ASSERT_TRUE(opened);
    TMemoryStream out;
    EXPECT_FALSE(
        damaged->ReadResource(*damaged->FindGroup("Language")->Headers[0], 0, nullptr, out));
    // Damaged resource data shows up only when it is read, and either code is accepted there.
    EXPECT_TRUE(LastErrorCode() == kErrSignature || LastErrorCode() == kErrRead);
  }
}

TEST(Container, GroupDataChecksumMismatchGives41) {
  ChainBuilder b;
  b.Group(1, "G");
  TMemoryStream m;
  {
    auto c = New<TXQStream>();
    ASSERT_TRUE(c->OpenStream(omCreate | omWrite, m, false, nullptr));
    ASSERT_TRUE(c->AddGroupByName("G", "some group data", false, nullptr));
  }
  // Corrupt the stored DataCRC and fix the body CRC, so only the data check fails.
  uint8_t* body = m.Memory() + 123 + 8;
  container::PutU32(body, GetU32(body) ^ 1);
  container::PutU32(m.Memory() + 123 + 4, CrcOfBuffer(body, 85));
  auto r = New<TXQStream>();
  EXPECT_FALSE(r->OpenStream(omRead, m, false, nullptr));
  EXPECT_EQ(LastErrorCode(), kErrSignature);
}

TEST(Container, HostileStructuresFailWithARecordedCode) {
  TMemoryStream clean;
  WriteLanguage(clean, "p", "i", "w");
  // Rewrites a link's next offset with a valid CRC.
  auto setLink = [](TMemoryStream& m, int64_t at, int64_t next) {
    container::PutI64(m.Memory() + at + 8, next);
    container::PutU32(m.Memory() + at + 4, CrcOfBuffer(m.Memory() + at + 8, 8));
  };
  // Rewrites the header body's Count with a valid body CRC.
  auto setCount = [](TMemoryStream& m, uint16_t count) {
    // Count is a 16-bit field 18 bytes into the header body. With 60000 entries of 16 bytes, the
    // table would run far past the file's end.
    container::PutU16(m.Memory() + 232 + 8 + 18, count);
    container::PutU32(m.Memory() + 232 + 4, CrcOfBuffer(m.Memory() + 232 + 8, 28));
  };
  auto setDataSize = [](TMemoryStream& m, int64_t size) {
    // The 64-bit data size ends at body byte 85, the last byte the body CRC covers.
    container::PutI64(m.Memory() + 123 + 8 + 77, size);
    container::PutU32(m.Memory() + 123 + 4, CrcOfBuffer(m.Memory() + 123 + 8, 85));
  };
  struct Case {
    const char* what;
    std::function<void(TMemoryStream&)> damage;
  };
  // Each case keeps its CRCs valid, so failure must come from a structural check: a link that
  // points back or outside the chain, or sizes beyond the file. "truncated header" cuts at 250,
  // inside the header record that starts at 232.
  const Case cases[] = {
      {"link into itself", [&](TMemoryStream& m) { setLink(m, 107, 107); }},
      {"link backwards", [&](TMemoryStream& m) { setLink(m, 216, 107); }},
      {"negative link", [&](TMemoryStream& m) { setLink(m, 216, -50); }},
      {"count past the file", [&](TMemoryStream& m) { setCount(m, 60000); }},
      {"data size past the file", [&](TMemoryStream& m) { setDataSize(m, int64_t{1} << 40); }},
      {"negative data size", [&](TMemoryStream& m) { setDataSize(m, -5); }},
      {"not a link", [&](TMemoryStream& m) { std::memcpy(m.Memory() + 216, "JUNK", 4); }},
      {"truncated header", [&](TMemoryStream& m) { m.SetSize(250); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream m;
    m.Assign(clean.Bytes());
    c.damage(m);
    auto r = New<TXQStream>();
    const bool opened = r->OpenStream(omRead, m, false, nullptr);
    EXPECT_FALSE(opened);
    EXPECT_NE(LastErrorCode(), 0);
  }
}

TEST(Container, FileHeaderChecks) {
  TMemoryStream m;
  WriteLanguage(m, "p", "i", "w");
  auto r = New<TXQStream>();
  // Rejecting the header through accept makes OpenStream fail, and the code set by CheckHeaderInfo
  // is the one left recorded.
  r->OnCheckHeader = [](TXRStream& s, bool& accept) {
    if (!s.CheckHeaderInfo(100, 111, 999, 0, 0)) accept = false;
  };
  EXPECT_FALSE(r->OpenStream(omRead, m, false, nullptr));
  EXPECT_EQ(LastErrorCode(), kErrVersion);  // the callback's code stands
  EXPECT_FALSE(r->IsOpen());
  // With the third argument true, the same failure throws EXError instead of returning false.
  EXPECT_THROW(r->OpenStream(omRead, m, true, nullptr), EXError);

  TMemoryStream notContainer;
  notContainer.Assign(std::string(200, 'x'));
  EXPECT_FALSE(r->OpenStream(omRead, notContainer, false, nullptr));
  EXPECT_TRUE(LastErrorCode() == kErrVersion || LastErrorCode() == kErrSignature);
  TMemoryStream tiny;
  tiny.Assign("XXFQ");
  // Four bytes cannot hold the 107-byte file header, so the open fails on the read with kErrRead.
  EXPECT_FALSE(r->OpenStream(omRead, tiny, false, nullptr));
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

TEST(Container, OperationsNeedTheRightOpenMode) {
  TMemoryStream m;
  WriteLanguage(m, "p", "i", "w");
  auto r = OpenForRead(m);
  EXPECT_FALSE(r->AddGroup(9, "x", nullptr, nullptr));
  EXPECT_FALSE(r->BeginHeader(1, 3, nullptr, 1));
  auto w = New<TXQStream>();
  TMemoryStream fresh;
  ASSERT_TRUE(w->OpenStream(omCreate | omWrite, fresh, false, nullptr));
  // Resources can only be added between BeginHeader and EndHeader.
  EXPECT_FALSE(w->AddResourceFromBuffer(1, "x", nullptr, 1));  // no header begun
  ASSERT_TRUE(w->BeginHeader(1, 3, nullptr, 1));
  EXPECT_FALSE(w->BeginHeader(1, 3, nullptr, 1));  // one header at a time
  EXPECT_TRUE(w->AddResourceFromBuffer(1, "x", nullptr, 1));
  // The header was begun with a 3-entry table, yet the second add already fails. Reading these two
  // expectations together, the last argument of BeginHeader, 1, seems to be what limits the count.
  EXPECT_FALSE(w->AddResourceFromBuffer(1, "y", nullptr, 1));  // table full
  EXPECT_TRUE(w->EndHeader(nullptr));
  TMemoryStream out;
  EXPECT_FALSE(w->ReadResource(*w->Groups().Items(0).Headers[0], 0, nullptr, out));  // no omRead
}

TEST(Container, OpenFileFailureRecordsTheSystemError) {
  test::TempDir dir;
  auto c = New<TXQStream>();
  EXPECT_FALSE(c->OpenFile(omRead, dir / "missing.xlg", false, nullptr));
  EXPECT_EQ(LastErrorCode(), kErrRead);
  // The system error number is kept as the sub-code beside kErrRead.
  EXPECT_EQ(LastErrorSubCode(), ENOENT);
  EXPECT_FALSE(c->IsOpen());
}

}  // namespace
}  // namespace vx
