// CRC-32 (the reflected polynomial 0xEDB88320, zlib's crc32) over buffers and
// stream ranges, and the block functions the container uses to store each
// resource: stored or zlib-compressed, with or without a checksum.
#pragma once

#include <cstdint>
#include <span>

#include "core/stream.h"

namespace vx {

class TMemoryStream;
class IXWorker;

uint32_t CrcOfBuffer(const void* buffer, int64_t length);
// Reads [start, end) in blocks of 64 KiB. A read failure gives crc 0, false
// and error 40.
bool CrcOfRange(TStream& stream, int64_t start, int64_t end, uint32_t& crc, bool raise);
bool CrcOfStream(TStream& stream, uint32_t& crc, bool raise);
// True when equal, else error 41.
bool CheckBufferCrc(uint32_t expected, const void* buffer, int64_t length, bool raise);
bool CheckStreamCrc(uint32_t expected, TStream& stream, bool raise);

// Where a block landed: its start in the target, its stored (possibly
// compressed) size and the CRC-32 of its uncompressed bytes.
struct TXBlockInfo {
  int64_t Start = 0;
  int64_t StoredSize = 0;
  uint32_t Crc = 0;
};

// Levels: 0 stored, 1 fastest, 2 default, 3 maximum compression. A count of
// 0 writes nothing (stored size 0, CRC 0). Failure records error 45.
bool WriteBlockFromBuffer(TStream& target, const void* buffer, int64_t count, int level,
                          TXBlockInfo& block, bool raise, IXWorker* worker = nullptr);
// `count` bytes of the source from `sourceStart`, copied in blocks of 1 MiB.
bool WriteBlockFromStream(TStream& target, TStream& source, int64_t count, int64_t sourceStart,
                          int level, TXBlockInfo& block, bool raise, IXWorker* worker = nullptr);
// The same, computing the CRC of the uncompressed bytes first.
bool WriteCrcBlockFromBuffer(TStream& target, const void* buffer, int64_t count, int level,
                             TXBlockInfo& block, bool raise, IXWorker* worker = nullptr);
bool WriteCrcBlockFromStream(TStream& target, TStream& source, int64_t count, int64_t sourceStart,
                             int level, TXBlockInfo& block, bool raise, IXWorker* worker = nullptr);
bool WriteCrcBlockFromMemory(TStream& target, TMemoryStream& source, int level, TXBlockInfo& block,
                             bool raise, IXWorker* worker = nullptr);

// Replaces dest's content by the block stored at `position`: decompressed
// through a window of exactly `storedSize` bytes, or copied. Failure records
// error 44; a block that inflates beyond kMaxInflatedSize (zstream.h) records
// it with the text of EInflateLimitError.
bool ReadBlockToStream(TStream& source, TStream& dest, bool compressed, int64_t storedSize,
                       int64_t position, bool raise, IXWorker* worker = nullptr);
// The same, then checks dest against the expected CRC (error 41).
bool ReadCrcBlockToStream(TStream& source, TStream& dest, bool compressed, int64_t storedSize,
                          int64_t position, uint32_t expectedCrc, bool raise,
                          IXWorker* worker = nullptr);

}  // namespace vx
