/*
 * Computes CRC-32 over buffers and stream ranges, and moves resource blocks between streams,
 * either stored or deflated. Memory streams are read in place through InMemory, and any other
 * stream is read in blocks. Every write function records the block's start and its stored size in
 * TXBlockInfo, and the CRC variants fill in Crc before writing. Reads first clear the destination,
 * then copy or inflate exactly the stored bytes. Errors go through GuardedOperation or
 * CheckResult, which either record an error code or raise, depending on raise.
 */
#include "persist/crc.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/error.h"
#include "persist/deflate.h"
#include "persist/memory_stream.h"
#include "persist/zstream.h"

namespace vx {

namespace {

constexpr int64_t kCrcBlock = 0x10000;   // 64 KiB
constexpr int64_t kCopyBlock = 1 << 20;  // 1 MiB

uint32_t Update(uint32_t crc, const void* buffer, int64_t length) {
  // A length of zero or less leaves the CRC unchanged, and the size_t cast only ever sees positive
  // values.
  return length > 0 ? UpdateCrc32(crc, buffer, static_cast<size_t>(length)) : crc;
}

// The bytes [start, start + count) of a memory stream, read in place; null
// for any other stream or a range outside the memory.
const uint8_t* InMemory(TStream& stream, int64_t start, int64_t count) {
  auto* memory = dynamic_cast<TMemoryStream*>(&stream);
  // Returns null both for a non-memory stream and for a range reaching past the memory's end, so
  // callers fall back to reading the stream.
  if (memory == nullptr || start < 0 || count < 0 || start + count > memory->Size()) return nullptr;
  return memory->Memory() + start;
}

TXZCompressionLevel LevelOf(int level) {
  // Level 1 maps to fastest and level 3 to maximum; 2 and any other value map to default. Level 0
  // is handled by the callers before this is reached.
  switch (level) {
    case 1:
      return zcFastest;
    case 3:
      return zcMax;
    default:
      return zcDefault;
  }
}

// Copies `count` bytes from the source's position into `sink`, 1 MiB at a time.
template <class Sink>
void CopyBlocks(TStream& source, int64_t count, Sink&& sink) {
  // The buffer is never larger than the remaining count, so a small block does not allocate a full
  // 1 MiB.
  std::vector<uint8_t> block(static_cast<size_t>(std::min(count, kCopyBlock)));
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(block.size()));
    source.ReadBuffer(block.data(), n);
    sink(block.data(), n);
    count -= n;
  }
}

// Writes `count` bytes produced by `feed` into the target at `level`, through
// the zlib streaming compressor: for sources that are not in memory.
template <class Feed>
bool WriteBlock(TStream& target, int64_t count, int level, TXBlockInfo& block, bool raise,
                IXWorker* worker, Feed&& feed) {
  return GuardedOperation(kErrWrite, raise, [&] {
    // Start is taken before anything is written, so StoredSize is the number of bytes this block
    // added to the target.
    block.Start = target.Position();
    block.StoredSize = 0;
    if (count <= 0) return true;
    if (level == 0) {
      feed([&](const void* p, int64_t n) { target.WriteBuffer(p, n); });
    } else {
      TXZCompressionStream z(target, LevelOf(level), count, worker);
      feed([&](const void* p, int64_t n) { z.WriteBuffer(p, n); });
      // The size is measured after Finish, so it includes whatever the compressor writes when it
      // finishes.
      z.Finish();
    }
    block.StoredSize = target.Position() - block.Start;
    return true;
  });
}

}  // namespace

uint32_t CrcOfBuffer(const void* buffer, int64_t length) {
  return Update(0, buffer, length);
}

bool CrcOfRange(TStream& stream, int64_t start, int64_t end, uint32_t& crc, bool raise) {
  // Clears any earlier error so that a failure here reports only its own cause.
  ClearError();
  if (const uint8_t* bytes = InMemory(stream, start, end - start)) {
    crc = Update(0, bytes, end - start);
    return true;
  }
  uint32_t value = 0;
  bool ok = true;
  try {
    stream.SetPosition(start);
    std::vector<uint8_t> block(static_cast<size_t>(kCrcBlock));
    int64_t pos = start;
    // Reads at most 64 KiB per pass. For example, the range 0..150000 takes reads of 65536, 65536
    // and 18928 bytes.
    while (pos < end) {
      const int64_t want = std::min(kCrcBlock, end - pos);
      const int64_t n = stream.Read(block.data(), want);
      // A read returning nothing means the stream ended before `end`, so the whole range fails
      // rather than giving a CRC of fewer bytes.
      if (n <= 0) {
        ok = false;
        break;
      }
      value = Update(value, block.data(), n);
      pos += n;
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // On failure crc is forced to 0 so the caller never sees a partial value.
  crc = ok ? value : 0;
  return CheckResultKeep(ok, kErrChecksum, 0, raise);
}

bool CrcOfStream(TStream& stream, uint32_t& crc, bool raise) {
  int64_t size = 0;
  try {
    size = stream.Size();
  } catch (const std::exception&) {
    crc = 0;
    // If the size cannot be read, the result is the same checksum error that a read failure gives.
    return CheckResult(false, kErrChecksum, 0, raise);
  }
  return CrcOfRange(stream, 0, size, crc, raise);
}

bool CheckBufferCrc(uint32_t expected, const void* buffer, int64_t length, bool raise) {
  return CheckResult(CrcOfBuffer(buffer, length) == expected, kErrSignature, 0, raise);
}

bool CheckStreamCrc(uint32_t expected, TStream& stream, bool raise) {
  uint32_t crc = 0;
  // The CRC covers the whole stream from byte 0, whatever its position. A read failure returns the
  // checksum error, not the signature error.
  if (!CrcOfStream(stream, crc, raise)) return false;
  return CheckResult(crc == expected, kErrSignature, 0, raise);
}

bool WriteBlockFromBuffer(TStream& target, const void* buffer, int64_t count, int level,
                          TXBlockInfo& block, bool raise, IXWorker* worker) {
  return GuardedOperation(kErrWrite, raise, [&] {
    block.Start = target.Position();
    block.StoredSize = 0;
    if (count <= 0) return true;
    if (level == 0) {
      target.WriteBuffer(buffer, count);
    } else {
      // Whole in memory: one call, so progress only learns of the end.
      DeflateBufferTo(target, buffer, static_cast<size_t>(count), level);
      // Reported once, after the single deflate call, as count of count.
      ReportZProgress(worker, count, count);
    }
    block.StoredSize = target.Position() - block.Start;
    return true;
  });
}

bool WriteBlockFromStream(TStream& target, TStream& source, int64_t count, int64_t sourceStart,
                          int level, TXBlockInfo& block, bool raise, IXWorker* worker) {
  // A memory source whose range fits is written straight from its memory, with no intermediate
  // copy.
  if (const uint8_t* bytes = InMemory(source, sourceStart, count)) {
    return WriteBlockFromBuffer(target, bytes, count, level, block, raise, worker);
  }
  return WriteBlock(target, count, level, block, raise, worker, [&](auto&& sink) {
    // The seek happens inside the guarded write, so a failing seek is reported as a write error.
    source.SetPosition(sourceStart);
    CopyBlocks(source, count, sink);
  });
}

bool WriteCrcBlockFromBuffer(TStream& target, const void* buffer, int64_t count, int level,
                             TXBlockInfo& block, bool raise, IXWorker* worker) {
  // The CRC is set before the write, so block.Crc holds a value even if the write fails.
  block.Crc = count > 0 ? CrcOfBuffer(buffer, count) : 0;
  return WriteBlockFromBuffer(target, buffer, count, level, block, raise, worker);
}

bool WriteCrcBlockFromStream(TStream& target, TStream& source, int64_t count, int64_t sourceStart,
                             int level, TXBlockInfo& block, bool raise, IXWorker* worker) {
  block.Crc = 0;
  if (count > 0) {
    // The CRC pass reads the source once with raise off, then any failure is reported as a write
    // error. The copy reads the source a second time.
    if (!CrcOfRange(source, sourceStart, sourceStart + count, block.Crc, false)) {
      return CheckResultKeep(false, kErrWrite, 0, raise);
    }
  }
  return WriteBlockFromStream(target, source, count, sourceStart, level, block, raise, worker);
}

bool WriteCrcBlockFromMemory(TStream& target, TMemoryStream& source, int level, TXBlockInfo& block,
                             bool raise, IXWorker* worker) {
  const auto bytes = source.Bytes();
  return WriteCrcBlockFromBuffer(target, bytes.data(), static_cast<int64_t>(bytes.size()), level,
                                 block, raise, worker);
}

bool ReadBlockToStream(TStream& source, TStream& dest, bool compressed, int64_t storedSize,
                       int64_t position, bool raise, IXWorker* worker) {
  return GuardedOperation(kErrRead, raise, [&] {
    // Whatever dest held before is replaced, not partly overwritten.
    dest.SetSize(0);
    dest.SetPosition(0);
    if (storedSize <= 0) return true;
    // A block reaching past the source's end fails before any read. The size check alone already
    // fails when the stored size is 0 or less.
    if (position < 0 || position + storedSize > source.Size()) return false;
    source.SetPosition(position);
    if (!compressed) {
      CopyBlocks(source, storedSize, [&](const void* p, int64_t n) { dest.WriteBuffer(p, n); });
      return true;
    }
    // The block is decompressed whole from exactly its stored bytes, so
    // nothing behind it is ever read.
    const uint8_t* stored = InMemory(source, position, storedSize);
    std::unique_ptr<uint8_t[]> copy;
    // A source that is not in memory is read into a heap buffer of exactly storedSize bytes.
    if (stored == nullptr) {
      copy.reset(new uint8_t[static_cast<size_t>(storedSize)]);
      source.ReadBuffer(copy.get(), storedSize);
      stored = copy.get();
    }
    try {
      InflateBufferTo(dest, stored, static_cast<size_t>(storedSize));
    } catch (const EInflateLimitError& e) {
      RecordError(kErrRead, 0, e.what());  // kept by the guard: says why
      return false;
    }
    ReportZProgress(worker, storedSize, storedSize);
    return true;
  });
}

bool ReadCrcBlockToStream(TStream& source, TStream& dest, bool compressed, int64_t storedSize,
                          int64_t position, uint32_t expectedCrc, bool raise, IXWorker* worker) {
  if (!ReadBlockToStream(source, dest, compressed, storedSize, position, raise, worker)) {
    return false;
  }
  // Because dest was emptied first, the CRC over the whole stream covers only the block just read.
  return CheckStreamCrc(expectedCrc, dest, raise);
}

}  // namespace vx
