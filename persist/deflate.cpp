#include "persist/deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "core/stream.h"
#include "persist/memory_stream.h"
#include "persist/zstream.h"

namespace vx {

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One compressor per level and one decompressor per thread: allocating them
// costs more than compressing a small resource.
libdeflate_compressor& Compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> cache[13];
  auto& c = cache[level];
  if (!c) c.reset(libdeflate_alloc_compressor(level));
  if (!c) throw EZStreamError("cannot start compression");
  return *c;
}

libdeflate_decompressor& Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(
      libdeflate_alloc_decompressor());
  if (!d) throw EZStreamError("cannot start decompression");
  return *d;
}

// DEFLATE cannot expand a byte of input into more than 1032 bytes of output.
constexpr size_t kMaxExpansion = 1032;
constexpr size_t kMinOutput = 0x10000;

// The data's size is not stored, so the first output buffer is a guess: four
// times the input, or the expansion of the last block this thread
// decompressed when that was more (blocks of one container tend to be
// alike), but never more than 256 MiB on history alone; each miss quadruples
// it, so it never exceeds four times what the data really needs.
thread_local size_t lastExpansion = 4;
constexpr size_t kMostGuessed = size_t{256} << 20;

size_t FirstGuess(size_t length) {
  const size_t plain = std::max(length * 4, kMinOutput);
  return std::max(plain, std::min(length * lastExpansion, kMostGuessed));
}

constexpr size_t kMostInflated = static_cast<size_t>(kMaxInflatedSize);

// A guess that misses above this is not followed by a larger guess: the
// exact size is counted first through a small buffer, so that data which
// inflates beyond kMaxInflatedSize is refused without its output being held.
constexpr size_t kCountAbove = size_t{64} << 20;

// The bytes the zlib stream inflates to, counted through a small buffer and
// stopped one byte past kMaxInflatedSize. Raises EZStreamError for damaged
// or truncated data.
size_t CountInflated(const void* buffer, size_t length) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EZStreamError("cannot start decompression");
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  const auto* next = static_cast<const Bytef*>(buffer);
  size_t left = length;
  std::unique_ptr<Bytef[]> scratch(new Bytef[kMinOutput]);
  size_t total = 0;
  for (;;) {
    if (z.avail_in == 0 && left > 0) {
      z.next_in = const_cast<Bytef*>(next);
      z.avail_in = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
      next += z.avail_in;
      left -= z.avail_in;
    }
    z.next_out = scratch.get();
    z.avail_out = static_cast<uInt>(kMinOutput);
    const int rc = inflate(&z, Z_NO_FLUSH);
    total += kMinOutput - z.avail_out;
    if (rc == Z_STREAM_END || total > kMostInflated) return total;
    if (rc != Z_OK) throw EZStreamError("corrupt or truncated compressed data");
  }
}

// Room for `size` bytes written in place: inside a memory stream directly,
// anywhere else through a buffer that Commit writes to the stream.
class OutputSpace {
 public:
  explicit OutputSpace(TStream& stream)
      : memory_(dynamic_cast<TMemoryStream*>(&stream)), stream_(stream) {}
  uint8_t* Get(size_t size) {
    if (memory_ != nullptr) return memory_->WriteSpace(size);
    buffer_.reset(new uint8_t[size]);
    return buffer_.get();
  }
  void Commit(size_t written) {
    if (memory_ != nullptr) {
      memory_->CommitWrite(written);
    } else {
      stream_.WriteBuffer(buffer_.get(), static_cast<int64_t>(written));
    }
  }

 private:
  TMemoryStream* memory_;
  TStream& stream_;
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace

int DeflateLevel(int blockLevel) {
  switch (blockLevel) {
    case 1:
      return 1;  // zlib's level 1 is twice as slow and larger
    case 3:
      return 9;  // as slow as zlib's 9 and never larger
    default:
      return 6;  // the zlib header stays 0x78 0x9C
  }
}

uint32_t UpdateCrc32(uint32_t crc, const void* buffer, size_t length) {
  return libdeflate_crc32(crc, buffer, length);
}

void DeflateBufferTo(TStream& target, const void* buffer, size_t length, int blockLevel) {
  libdeflate_compressor& c = Compressor(DeflateLevel(blockLevel));
  const size_t bound = libdeflate_zlib_compress_bound(&c, length);
  OutputSpace out(target);
  const size_t n = libdeflate_zlib_compress(&c, buffer, length, out.Get(bound), bound);
  if (n == 0) throw EZStreamError("compression failed");
  out.Commit(n);
}

void InflateBufferTo(TStream& dest, const void* buffer, size_t length) {
  libdeflate_decompressor& d = Decompressor();
  const size_t most = std::min(length * kMaxExpansion + kMinOutput, kMostInflated);
  size_t capacity = std::min(most, FirstGuess(length));
  bool counted = false;
  OutputSpace out(dest);
  for (;;) {
    size_t produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        &d, buffer, length, out.Get(capacity), capacity, nullptr, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
      lastExpansion = length > 0 ? produced / length + 1 : 1;
      out.Commit(produced);
      return;
    }
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || counted) {
      throw EZStreamError("corrupt or truncated compressed data");
    }
    if (capacity < most && capacity * 4 <= kCountAbove) {
      capacity = std::min(most, capacity * 4);
      continue;
    }
    const size_t size = CountInflated(buffer, length);
    if (size > kMostInflated) throw EInflateLimitError();
    capacity = size;
    counted = true;
  }
}

}  // namespace vx
