/*
 * Builds size queries, exact-length reads and writes, and block copying on the virtual Read, Write
 * and Seek that each concrete stream supplies.
 */
#include "core/stream.h"

#include <algorithm>
#include <vector>

namespace vx {

int64_t TStream::Size() {
  // Seeking to the end answers the size; the saved position is restored afterwards so callers see
  // no move.
  const int64_t pos = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Copies in blocks of at most 1 MiB, so 2.5 MiB moves as 1, 1 and 0.5 MiB; a short read or write
  // throws mid-copy, with the earlier blocks already written.
  constexpr int64_t kBlock = 1 << 20;
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kBlock)));
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min(left, kBlock);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace vx
