// Feeds arbitrary bytes to the block reader: the first byte chooses stored or
// compressed, the next eight give the stored size and position, the rest is
// the source. The reader must fail cleanly, never crash or over-allocate.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "persist/crc.h"
#include "persist/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const bool compressed = (data[0] & 1) != 0;
  int32_t storedSize = 0;
  int32_t position = 0;
  std::memcpy(&storedSize, data + 1, 4);
  std::memcpy(&position, data + 5, 4);
  vx::TMemoryStream source;
  source.Assign(std::span(data + 9, size - 9));
  vx::TMemoryStream dest;
  vx::ReadCrcBlockToStream(source, dest, compressed, storedSize, position, 0, false);
  // Whole input as one compressed block, the common case.
  vx::ReadBlockToStream(source, dest, true, source.Size(), 0, false);
  return 0;
}
