#include "persist/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vx {
namespace {

TEST(MemoryStream, WriteReadSeekAndGrow) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("hello", 5), 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);

  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 0);  // at the end
  s.SetPosition(1);
  EXPECT_EQ(s.Read(buf, 8), 4);
  EXPECT_EQ(std::string(buf, 4), "ello");

  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
  s.WriteBuffer("LOOO", 4);  // overwrites and grows
  EXPECT_EQ(std::string(s.AsText()), "helLOOO");

  EXPECT_EQ(s.Seek(3, TSeekOrigin::soEnd), 10);  // past the end: a gap of zero bytes
  s.WriteBuffer("!", 1);
  EXPECT_EQ(std::string(s.AsText()), std::string("helLOOO\0\0\0!", 11));
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soCurrent), 10);
  EXPECT_EQ(s.Memory()[10], '!');
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(MemoryStream, SetSizeTruncatesAndClearEmpties) {
  TMemoryStream s("abcdef");
  s.SetPosition(5);
  s.SetSize(3);
  EXPECT_EQ(std::string(s.AsText()), "abc");
  EXPECT_EQ(s.Position(), 3);
  s.SetSize(5);
  EXPECT_EQ(std::string(s.AsText()), std::string("abc\0\0", 5));
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, ReadBufferPastTheEndFailsAndCopyFromCopiesAll) {
  TMemoryStream source("0123456789");
  char buf[4];
  source.SetPosition(8);
  EXPECT_THROW(source.ReadBuffer(buf, 4), EReadError);

  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(source, 0), 10);
  EXPECT_EQ(std::string(dest.AsText()), "0123456789");
  source.SetPosition(2);
  dest.Clear();
  EXPECT_EQ(dest.CopyFrom(source, 3), 3);
  EXPECT_EQ(std::string(dest.AsText()), "234");
}

TEST(MemoryStream, WritingInPlaceCommitsOnlyWhatWasWritten) {
  TMemoryStream s("abcdef");
  s.SetPosition(2);
  uint8_t* space = s.WriteSpace(100);
  std::memcpy(space, "XY", 2);
  s.CommitWrite(2);  // inside the old content: the size stays
  EXPECT_EQ(s.AsText(), "abXYef");
  EXPECT_EQ(s.Position(), 4);
  s.SetPosition(8);  // past the end: the gap reads as zeros
  std::memcpy(s.WriteSpace(3), "end", 3);
  s.CommitWrite(3);
  EXPECT_EQ(s.AsText(), std::string("abXYef\0\0end", 11));
  s.WriteSpace(4);
  EXPECT_THROW(s.CommitWrite(1 << 20), EStreamError);  // more than the room asked for
  EXPECT_EQ(s.Size(), 11);
}

// Growing from a small buffer into a large one and on through several
// larger ones keeps every byte written so far, wherever the buffer moves;
// a large buffer can be emptied and filled again.
TEST(MemoryStream, LargeBuffersKeepTheirContentAsTheyGrow) {
  TMemoryStream s;
  std::string chunk(64 * 1024, '\0');
  const int chunks = 300;  // about 19 MiB, crossing the large-buffer size several times
  for (int i = 0; i < chunks; ++i) {
    for (size_t j = 0; j < chunk.size(); j += 4096) chunk[j] = static_cast<char>(i + j / 4096);
    s.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
  }
  ASSERT_EQ(s.Size(), int64_t{chunks} * static_cast<int64_t>(chunk.size()));
  for (int i = 0; i < chunks; ++i) {
    const uint8_t* at = s.Memory() + static_cast<size_t>(i) * chunk.size();
    ASSERT_EQ(at[0], static_cast<uint8_t>(i)) << "chunk " << i;
    ASSERT_EQ(at[4096 * 15], static_cast<uint8_t>(i + 15)) << "chunk " << i;
  }

  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  const std::string big(9 << 20, 'x');
  s.Assign(std::string_view(big));
  EXPECT_EQ(s.AsText(), big);
}

}  // namespace
}  // namespace vx
