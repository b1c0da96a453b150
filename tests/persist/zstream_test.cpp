/*
 * Checks the zlib stream classes and the CRC block reader and writer together. Data is packed
 * through TXZCompressionStream and read back with plain zlib, and zlib output is read back through
 * the block reader, so both sides agree on RFC 1950 streams. Damaged input must raise
 * EZStreamError, or make the block reader return false and set LastErrorCode. Bomb streams are
 * inflated in a forked child whose memory growth is measured. Progress is watched through a
 * worker's TXProgressOwner. The compressor is always given the expected byte count before the
 * data, and it must be finished before its output is read.
 */
#include "persist/zstream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "core/error.h"
#include "engine/progress.h"
#include "engine/worker.h"
#include "persist/crc.h"
#include "persist/memory_stream.h"
#include "persist/stream_adapters.h"
#include "test_data.h"
#include "zlib_bomb.h"

namespace vx {
namespace {

// Packs the whole buffer in one CompressBuffer call, with its size as the expected count and no
// worker, and returns the bytes only after Finish, since uncompress in the callers needs a
// complete stream.
std::string Compressed(const std::string& data, TXZCompressionLevel level = zcDefault) {
  TMemoryStream out;
  TXZCompressionStream z(out, level, static_cast<int64_t>(data.size()), nullptr);
  z.CompressBuffer(data.data(), static_cast<int64_t>(data.size()));
  z.Finish();
  return std::string(out.AsText());
}

TEST(ZStream, RoundTripsThroughBufferAndStreamPaths) {
  // Sizes 0 and 1 cover the empty and the one-byte stream, and 3 << 20 (3145728 bytes) is a large
  // input.
  for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::string data = test::MixedBytes(size);
    for (TXZCompressionLevel level : {zcNone, zcFastest, zcDefault, zcMax}) {
      // Buffer path, and the result is a plain RFC 1950 stream zlib reads.
      const std::string packed = Compressed(data, level);
      // uncompress takes the room in plainSize and writes back the real size, so plain is sized to
      // the expected output; for size 0 it is empty.
      std::string plain(data.size(), '\0');
      uLongf plainSize = plain.size();
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                           reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                Z_OK);
      EXPECT_EQ(plain, data);
    }
    // Stream path: CompressFrom and DecompressTo.
    TMemoryStream source;
    source.Assign(data);
    TMemoryStream packed;
    // An expected count of 0 with no worker: nothing is reported, as the progress test shows for a
    // count of 0.
    TXZCompressionStream z(packed, zcDefault, 0, nullptr);
    // With a count of 0 the call must return the full 3 MiB, 1000 or 0 bytes, so 0 here takes the
    // whole source.
    EXPECT_EQ(z.CompressFrom(source, 0), static_cast<int64_t>(data.size()));
    z.Finish();
    // Writing left the position at the end; rewinding lets the decompressor read from the zlib
    // header.
    packed.SetPosition(0);
    TMemoryStream back;
    TXZDecompressionStream d(packed, packed.Size(), nullptr);
    EXPECT_EQ(d.DecompressTo(back), static_cast<int64_t>(data.size()));
    EXPECT_EQ(back.AsText(), data);
  }
}

TEST(ZStream, CorruptOrTruncatedInputRaises) {
  const std::string packed = Compressed(test::MixedBytes(5000));
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = packed;
  // XOR with 0x55 changes the middle byte whatever its value, so the deflate data or its Adler-32
  // no longer match.
  flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
  const Case cases[] = {
      {"truncated", packed.substr(0, packed.size() - 10)},
      {"empty", ""},
      {"not zlib", "this is not a zlib stream at all"},
      {"flipped byte", flipped},
  };
  for (const Case& c : cases) {
    TMemoryStream in;
    in.Assign(c.bytes);
    TXZDecompressionStream d(in, in.Size(), nullptr);
    TMemoryStream out;
    EXPECT_THROW(d.DecompressTo(out), EZStreamError) << c.what;
  }
}

TEST(Blocks, StoredAndCompressedBlocksReadBack) {
  const std::string data = test::MixedBytes(300000);
  // Level 0 stores the bytes as they are; levels 1 to 3 compress, so the stored size must shrink.
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TMemoryStream container;
    // Four bytes ahead of the block make block.Start 4, which shows Start records where the block
    // begins and not 0.
    container.WriteBuffer("HEAD", 4);
    TXBlockInfo block;
    ASSERT_TRUE(WriteCrcBlockFromBuffer(container, data.data(), static_cast<int64_t>(data.size()),
                                        level, block, false));
    EXPECT_EQ(block.Start, 4);
    // The CRC is taken over the uncompressed data, so it is the same for every level.
    EXPECT_EQ(block.Crc, CrcOfBuffer(data.data(), static_cast<int64_t>(data.size())));
    if (level == 0) {
      EXPECT_EQ(block.StoredSize, static_cast<int64_t>(data.size()));
    } else {
      EXPECT_LT(block.StoredSize, static_cast<int64_t>(data.size()));
    }
    // Bytes after the block check that the reader stops at StoredSize instead of reading to the
    // end of the container.
    container.WriteBuffer("TAIL", 4);

    TMemoryStream out;
    // The output already holds text; the read must leave exactly the block's data in it.
    out.Assign("stale content that must not survive the read");
    ASSERT_TRUE(ReadCrcBlockToStream(container, out, level > 0, block.StoredSize, block.Start,
                                     block.Crc, false));
    EXPECT_EQ(out.AsText(), data);
  }
}

// Blocks are standard zlib data both ways: zlib reads what the block writer
// stores at every level, and the block reader reads what zlib writes.
TEST(Blocks, CompressedBlocksAreStandardZlibData) {
  const std::string data = test::MixedBytes(300000, 7);
  struct Case {
    int level;
    // 0x01, 0x9C and 0xDA are the header bytes zlib writes for its lowest, default and highest
    // level classes, so block levels 1, 2 and 3 map onto those classes.
    uint8_t flags;  // the second header byte: the level class zlib would write
  };
  for (const Case& cs : {Case{1, 0x01}, Case{2, 0x9C}, Case{3, 0xDA}}) {
    SCOPED_TRACE(cs.level);
    TMemoryStream block;
    TXBlockInfo info;
    ASSERT_TRUE(WriteBlockFromBuffer(block, data.data(), static_cast<int64_t>(data.size()),
                                     cs.level, info, false));
    // 0x78 means deflate with a 32 KiB window.
    EXPECT_EQ(block.Bytes()[0], 0x78);
    EXPECT_EQ(block.Bytes()[1], cs.flags);
    std::string plain(data.size(), '\0');
    uLongf plainSize = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize, block.Bytes().data(),
                         static_cast<uLong>(block.Size())),
              Z_OK);
    EXPECT_EQ(plainSize, data.size());
    // EXPECT_TRUE on the comparison reports a mismatch without printing both 300000-byte strings.
    EXPECT_TRUE(plain == data);
  }
  for (int zlibLevel : {1, 6, 9}) {
    SCOPED_TRACE(zlibLevel);
    // compressBound gives the largest size compress2 can produce, so it cannot run out of room.
    std::string packed(compressBound(data.size()), '\0');
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(data.data()), data.size(), zlibLevel),
              Z_OK);
    TMemoryStream source(std::string_view(packed.data(), packedSize));
    TMemoryStream out;
    // The zlib stream starts at position 0 with its full length as the window, and the CRC is of
    // the plain data, since compress2 writes no CRC.
    ASSERT_TRUE(ReadCrcBlockToStream(source, out, true, static_cast<int64_t>(packedSize), 0,
                                     CrcOfBuffer(data.data(), static_cast<int64_t>(data.size())),
                                     false));
    EXPECT_TRUE(out.AsText() == data);
  }
}

// The uncompressed size is not stored: highly compressed data makes the
// reader grow its room, whether source and destination are memory streams
// or not.
TEST(Blocks, HighlyCompressedBlocksReadBackWholeFromAnyStream) {
  const std::string zeros(8 << 20, '\0');
  TMemoryStream packed;
  TXBlockInfo block;
  ASSERT_TRUE(WriteCrcBlockFromBuffer(packed, zeros.data(), static_cast<int64_t>(zeros.size()), 2,
                                      block, false));
  // A ratio above 500:1 makes sure the reader must grow its room many times over the stored size.
  ASSERT_LT(block.StoredSize * 500, static_cast<int64_t>(zeros.size()));
  TXStreamWrapper wrappedSource(&packed, false);
  for (bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped);
    TMemoryStream out;
    TXStreamWrapper wrappedOut(&out, false);
    // Both arms of each conditional are cast to TStream& so one call covers the memory-stream and
    // the wrapped path.
    ASSERT_TRUE(ReadCrcBlockToStream(wrapped ? static_cast<TStream&>(wrappedSource) : packed,
                                     wrapped ? static_cast<TStream&>(wrappedOut) : out, true,
                                     block.StoredSize, block.Start, block.Crc, false));
    EXPECT_TRUE(out.AsText() == zeros);
  }
}

TEST(Blocks, FromStreamCopiesTheGivenRange) {
  const std::string data = test::MixedBytes(3 << 20);  // more than one 1 MiB copy block
  TMemoryStream source;
  source.Assign(data);
  TMemoryStream target;
  TXBlockInfo block;
  // Copies 2500000 bytes from offset 1000 at level 2, so the range both starts inside the source
  // and ends before its end.
  ASSERT_TRUE(WriteCrcBlockFromStream(target, source, 2500000, 1000, 2, block, false));
  TMemoryStream out;
  ASSERT_TRUE(
      ReadCrcBlockToStream(target, out, true, block.StoredSize, block.Start, block.Crc, false));
  EXPECT_EQ(out.AsText(), data.substr(1000, 2500000));
}

TEST(Blocks, EmptyBlockStoresNothing) {
  TMemoryStream target;
  TXBlockInfo block;
  // A non-zero CRC shows that an empty write resets it to 0.
  block.Crc = 99;
  ASSERT_TRUE(WriteCrcBlockFromBuffer(target, "", 0, 2, block, false));
  EXPECT_EQ(block.StoredSize, 0);
  EXPECT_EQ(block.Crc, 0U);
  EXPECT_EQ(target.Size(), 0);
  TMemoryStream source;
  source.Assign("xyz");
  // A count of 0 writes nothing even though the source holds "xyz".
  ASSERT_TRUE(WriteBlockFromStream(target, source, 0, 0, 0, block, false));
  EXPECT_EQ(target.Size(), 0);
  TMemoryStream out;
  ASSERT_TRUE(ReadCrcBlockToStream(target, out, true, 0, 0, 0, false));
  EXPECT_EQ(out.Size(), 0);
}

TEST(Blocks, DecompressionNeverReadsPastTheWindow) {
  const std::string data = test::MixedBytes(200000);
  TMemoryStream container;
  TXBlockInfo block;
  ASSERT_TRUE(WriteBlockFromBuffer(container, data.data(), static_cast<int64_t>(data.size()), 2,
                                   block, false));
  // A record right after the block, which the decompressor must not touch.
  container.WriteBuffer("NEXT-RECORD", 11);
  // Decompress through an exact window, as the block reader does, and check
  // where the inner stream stopped.
  TXSubStream window(&container, block.StoredSize, block.Start, false);
  window.SetPosition(0);
  TXZDecompressionStream z(window, block.StoredSize, nullptr);
  TMemoryStream out;
  z.DecompressTo(out);
  EXPECT_EQ(out.AsText(), data);
  // The container's position after the read is exactly the block's end, proving nothing beyond the
  // window was consumed.
  EXPECT_EQ(container.Position(), block.Start + block.StoredSize);
}

TEST(Blocks, DamagedBlocksFailWithTheRightCode) {
  const std::string data = test::MixedBytes(50000);
  TMemoryStream container;
  TXBlockInfo block;
  ASSERT_TRUE(WriteCrcBlockFromBuffer(container, data.data(), static_cast<int64_t>(data.size()), 2,
                                      block, false));
  TMemoryStream out;
  struct Case {
    const char* what;
    bool compressed;
    int64_t size;
    int64_t position;
    uint32_t crc;
    int32_t code;
  };
  // Short, overlong and negative windows are read errors; a wrong CRC, or compressed bytes read as
  // stored bytes (whose CRC then differs), is a signature error.
  const Case cases[] = {
      {"truncated window", true, block.StoredSize - 20, 0, block.Crc, kErrRead},
      {"window past the end", true, block.StoredSize + 1, 0, block.Crc, kErrRead},
      {"negative position", false, 10, -5, block.Crc, kErrRead},
      {"wrong checksum", true, block.StoredSize, 0, block.Crc ^ 1, kErrSignature},
      {"stored read of compressed bytes", false, block.StoredSize, 0, block.Crc, kErrSignature},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(
        ReadCrcBlockToStream(container, out, c.compressed, c.size, c.position, c.crc, false))
        << c.what;
    EXPECT_EQ(LastErrorCode(), c.code) << c.what;
  }
  // Corrupt bytes inside the block.
  container.Memory()[block.StoredSize / 2] ^= 0xFF;
  EXPECT_FALSE(ReadCrcBlockToStream(container, out, true, block.StoredSize, 0, block.Crc, false));
  EXPECT_TRUE(LastErrorCode() == kErrRead || LastErrorCode() == kErrSignature);
  // With the last argument true the reader raises EXError instead of returning false.
  EXPECT_THROW(ReadBlockToStream(container, out, true, block.StoredSize - 20, 0, true), EXError);
}

// The resident memory of this process now, in KiB.
long ResidentKiB() {
  // The second field of /proc/self/statm is the resident page count; with 4096-byte pages each
  // page is 4 KiB.
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Reads the stream as one compressed block in a child process, which ends
// with 0 when the read failed with `code` and `text` while its resident
// memory grew by less than `mostKiB`.
int BlockReadInChild(const std::string& zlib, int32_t code, const std::string& text, long mostKiB) {
  // The bomb runs in a child so its allocations and its peak memory (ru_maxrss) belong to that
  // process alone and cannot harm the test process.
  const pid_t child = ::fork();
  if (child == 0) {
    TMemoryStream source;
    source.Assign(zlib);
    const long before = ResidentKiB();
    TMemoryStream out;
    const bool read = ReadBlockToStream(source, out, true, source.Size(), 0, false);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Status 1 means the read did not fail as expected: it succeeded, gave another code or text,
    // or left output behind.
    if (read || LastErrorCode() != code || LastErrorText() != text || out.Size() != 0) _exit(1);
    // On Linux ru_maxrss is the peak in KiB, so peak minus the starting resident size is the
    // growth; status 2 means it was too large. _exit skips the test framework's exit handlers in
    // the child.
    _exit(usage.ru_maxrss - before < mostKiB ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal reports 128 plus the signal number, so a crash or an out-of-memory
  // kill is never read as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Blocks, DecompressionBombsAreRefusedBeforeTheirOutputIsHeld) {
  // The hand-written fixture is sound: zlib inflates a small one to zeros.
  const std::string small = test::ZeroBomb(1 + 258 * 100);
  std::string plain(30000, 'x');
  uLongf plainSize = plain.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                       reinterpret_cast<const Bytef*>(small.data()), small.size()),
            Z_OK);
  EXPECT_EQ(plain.substr(0, plainSize), std::string(25801, '\0'));

  // 4 GiB from 27 MB: refused with the reason once 1 GiB has been counted,
  // while the reader never holds more than its largest guess (256 MiB).
  const std::string reason = "compressed data inflates to more than 1 GiB";
  // (2^32 - 1) / 258 gives 16647160 copies of 13 bits each, about 27 MB of stream, which stays
  // below 30 MiB.
  const std::string bomb = test::ZeroBomb(uint64_t{4} << 30);
  EXPECT_LT(bomb.size(), 30U << 20);
  // The child may grow by at most 400 << 10 KiB, 400 MiB, far less than the 4 GiB the stream
  // holds.
  EXPECT_EQ(BlockReadInChild(bomb, kErrRead, reason, 400 << 10), 0);

  // Sizes up to the limit read, also where the reader stops
  // guessing and counts first (above 64 MiB).
  for (const int64_t zeros : {int64_t{2581}, int64_t{96} << 20}) {
    SCOPED_TRACE(zeros);
    TMemoryStream source;
    source.Assign(test::ZeroBomb(static_cast<uint64_t>(zeros)));
    TMemoryStream out;
    ASSERT_TRUE(ReadBlockToStream(source, out, true, source.Size(), 0, false));
    // Only whole copies are written: for 96 << 20 that is 1 + 390167 * 258 = 100663087 bytes.
    EXPECT_EQ(out.Size(), 1 + (zeros - 1) / 258 * 258);
    const auto bytes = out.Bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Compression reports against the expected count given to the stream and decompression against the
// compressed size, both through the worker's progress.
TEST(ZStream, ReportsPercentagesToTheWorkersProgress) {
  auto worker = New<TXCustomWorker>();
  auto progress = New<TXProgressOwner>();
  worker->SetProgress(progress.get());
  progress->SetMax(100);
  const std::string data = test::MixedBytes(1 << 20);
  TMemoryStream packed;
  TXZCompressionStream z(packed, zcDefault, static_cast<int64_t>(data.size()), worker.get());
  z.CompressBuffer(data.data(), static_cast<int64_t>(data.size()) / 4);
  // A quarter of the expected 1 MiB gives position 25 of max 100 and value 250; the whole gives
  // 1000.
  EXPECT_EQ(progress->GetPosition(), 25U);
  EXPECT_EQ(progress->GetValue(), 250);
  // The second call feeds three quarters of the size again, so the total fed equals the expected
  // count.
  z.CompressBuffer(data.data(), static_cast<int64_t>(data.size()) * 3 / 4);
  z.Finish();
  EXPECT_EQ(progress->GetValue(), 1000);

  // Decompression counts the compressed bytes consumed against the stored size.
  auto second = New<TXProgressOwner>();
  worker->SetProgress(second.get());
  packed.SetPosition(0);
  // Decompression is given the packed size, and consuming all of it brings the value to 1000.
  TXZDecompressionStream d(packed, packed.Size(), worker.get());
  TMemoryStream out;
  d.DecompressTo(out);
  EXPECT_EQ(second->GetValue(), 1000);

  // Without an expected count nothing is reported.
  auto third = New<TXProgressOwner>();
  worker->SetProgress(third.get());
  TMemoryStream sink;
  TXZCompressionStream silent(sink, zcDefault, 0, worker.get());
  silent.CompressBuffer(data.data(), 1000);
  EXPECT_EQ(third->GetValue(), 0);
  // The progress owners are destroyed before the worker, which was declared first, so the worker
  // is detached from them before the scope ends.
  worker->SetProgress(nullptr);
}

}  // namespace
}  // namespace vx
