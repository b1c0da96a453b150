/*
 * Checks how the stream classes handle positions and sizes. File streams are opened in a temporary
 * folder, including open errors and sharing modes. TXSubStream is tested as a window over an inner
 * stream, and the string-backed stream is shown clamping its seeks. ReadAll reads up to a limit
 * and returns exactly what Read delivered.
 */
#include <gtest/gtest.h>

#include <string>

#include "persist/file_stream.h"
#include "persist/memory_stream.h"
#include "persist/stream_adapters.h"
#include "temp_dir.h"

namespace vx {
namespace {

std::string ReadAll(TStream& s, int64_t max = 1000) {
  std::string out(static_cast<size_t>(max), '\0');
  // Read's return value trims the buffer, so a short read yields a short string.
  out.resize(static_cast<size_t>(s.Read(out.data(), max)));
  return out;
}

TEST(FileStream, CreatesReadsWritesAndResizes) {
  test::TempDir dir;
  const auto path = dir / "data.bin";
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("hello world", 11);
    // Shrinking below the position pulls the position back to the new end, 5.
    f.SetSize(5);
    EXPECT_EQ(f.Size(), 5);
    EXPECT_EQ(f.Position(), 5);
  }
  TFileStream f(path, fmOpenReadWrite);
  EXPECT_EQ(ReadAll(f), "hello");
  // Two bytes back from the end of "hello" is offset 3; writing three bytes there overwrites "lo"
  // and grows the file by one byte.
  f.Seek(-2, TSeekOrigin::soEnd);
  f.WriteBuffer("LO!", 3);
  f.SetPosition(0);
  EXPECT_EQ(ReadAll(f), "helLO!");
}

TEST(FileStream, OpenFailuresCarryTheSystemError) {
  test::TempDir dir;
  try {
    TFileStream f(dir / "missing.bin", fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    // The exception carries errno, ENOENT for a missing file, and its message names the file.
    EXPECT_EQ(e.Code(), ENOENT);
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
  }
  // Opening the folder itself also fails with EFOpenError.
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);  // a folder
}

TEST(FileStream, SharingModesAreHonouredBetweenOpens) {
  test::TempDir dir;
  const auto path = dir.Write("shared.bin", "x");
  {
    TFileStream reader(path, fmOpenRead | fmShareDenyWrite);
    TFileStream second(path, fmOpenRead | fmShareDenyWrite);  // readers coexist
    // Exclusive read-write access is refused while deny-write readers hold the file.
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    TFileStream unshared(path, fmOpenReadWrite | fmShareDenyNone);  // asks for nothing
  }
  // Once the block has closed every handle, an exclusive create succeeds and then blocks a later
  // reader.
  TFileStream exclusive(path, fmCreate | fmShareExclusive);
  EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST(SubStream, WindowIsCutAtTheInnerEnd) {
  TMemoryStream inner;
  inner.Assign("0123456789AB");  // 12 bytes
  // The third argument is the window's start and the second its requested size: starting at 5 in
  // 12 bytes leaves 7, fewer than the 10 asked for.
  TXSubStream sub(&inner, 10, 5, false);
  EXPECT_EQ(sub.Size(), 7);
  sub.SetPosition(0);
  EXPECT_EQ(ReadAll(sub, 100), "56789AB");
  // A negative requested size gives an empty window.
  TXSubStream negative(&inner, -4, 2, false);
  EXPECT_EQ(negative.Size(), 0);
}

TEST(SubStream, ReadsStartAtTheWindowAndPositionsAreRelative) {
  TMemoryStream inner;
  inner.Assign("0123456789");
  TXSubStream sub(&inner, 4, 3, false);
  // Reading begins at the window's start, offset 3, even though the inner stream sits before it.
  inner.SetPosition(0);  // before the window: reading starts at its start
  EXPECT_EQ(ReadAll(sub, 2), "34");
  EXPECT_EQ(sub.Position(), 2);
  EXPECT_EQ(sub.Seek(1, TSeekOrigin::soBeginning), 1);
  EXPECT_EQ(ReadAll(sub), "456");
  // Positions are relative to the window: after reading to its end at 4, one back is 3, and two
  // back from the end is 2.
  EXPECT_EQ(sub.Seek(-1, TSeekOrigin::soCurrent), 3);
  EXPECT_EQ(sub.Seek(-2, TSeekOrigin::soEnd), 2);
  // Writes stay inside the window.
  sub.SetPosition(2);
  // From relative position 2 only 2 bytes of the 4-byte window remain, so "z" is dropped and only
  // inner offsets 5 and 6 change.
  EXPECT_EQ(sub.Write("xyz", 3), 2);
  EXPECT_EQ(inner.AsText(), "01234xy789");
}

TEST(SubStream, OwnedInnerStreamIsFreedWithTheWrapper) {
  auto* inner = new TMemoryStream();
  inner->Assign("abc");
  TXSubStream sub(inner, 3, 0, true);
  EXPECT_EQ(ReadAll(sub), "abc");
}  // ASan reports a leak if the wrapper does not free it

TEST(RawStringStream, SeekClampsAndSetSizePullsThePositionBack) {
  TXRawStringStream s("hello");
  struct Case {
    int64_t offset;
    TSeekOrigin origin;
    int64_t expected;
  };
  const Case cases[] = {
      {2, TSeekOrigin::soBeginning, 2},  {-9, TSeekOrigin::soBeginning, 0},
      {99, TSeekOrigin::soBeginning, 5}, {1, TSeekOrigin::soEnd, 4},  // length minus offset
      {-3, TSeekOrigin::soEnd, 5},       {-1, TSeekOrigin::soCurrent, 4},
  };
  // Seeks clamp into 0..5: -9 gives 0 and 99 gives 5; 3 past the end would be 8, so it gives 5;
  // one back from 5 gives 4.
  for (const Case& c : cases) EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected);
  s.SetPosition(5);
  s.WriteBuffer(" world", 6);
  EXPECT_EQ(s.DataString(), "hello world");
  // Cutting the text to 4 bytes moves the position from 11 back to 4.
  s.SetSize(4);
  EXPECT_EQ(s.Position(), 4);
  s.SetPosition(1);
  EXPECT_EQ(ReadAll(s), "ell");
  EXPECT_EQ(TXRawStringStream().Size(), 0);
}

}  // namespace
}  // namespace vx
