// Whole-buffer zlib data (RFC 1950, window bits 15) and CRC-32 through
// libdeflate. The container compresses, decompresses and checksums each
// resource whole in memory, where libdeflate is several times faster than
// zlib's streaming interface; its output is standard zlib data that any zlib
// reads. The streaming classes (zstream.h) stay on zlib.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

class TStream;

// The libdeflate level of a block level: 1 fastest, 2 default, 3 maximum;
// anything else is the default.
int DeflateLevel(int blockLevel);

// Continues the CRC-32 `crc` (0 to start) over `length` bytes.
uint32_t UpdateCrc32(uint32_t crc, const void* buffer, size_t length);

// Writes the zlib stream of the `length` bytes, compressed at block level
// `blockLevel`, to the target's position.
void DeflateBufferTo(TStream& target, const void* buffer, size_t length, int blockLevel);

// Writes the bytes of the zlib stream that starts at `buffer` (at most
// `length` bytes long; bytes after its end are ignored) to dest's position.
// Raises EZStreamError for damaged or truncated data, and EInflateLimitError
// (zstream.h) for data that inflates beyond kMaxInflatedSize, which is
// counted before that much room is taken.
void InflateBufferTo(TStream& dest, const void* buffer, size_t length);

}  // namespace vx
