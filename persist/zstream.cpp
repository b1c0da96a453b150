/*
 * Wraps zlib so that compressed data is written and read as streams over another stream. The
 * compressor deflates each Write through a 64 KiB output block and pushes every produced byte to
 * the target. It is complete only after Finish. The decompressor pulls 64 KiB input blocks from
 * the source and inflates them straight into the caller's buffer. It keeps the text of damage met
 * mid-read, so that bytes recovered before the damage still reach the caller. Both report progress
 * to an optional worker after each step, and both refuse every seek except the position query.
 */
#include "persist/zstream.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/worker.h"

namespace vx {

namespace {

constexpr size_t kZBlock = 0x10000;  // 64 KiB

int ZLevel(TXZCompressionLevel level) {
  switch (level) {
    case zcNone:
      return Z_NO_COMPRESSION;
    case zcFastest:
      return Z_BEST_SPEED;
    case zcDefault:
      return Z_DEFAULT_COMPRESSION;
    case zcMax:
      return Z_BEST_COMPRESSION;
  }
  // Reached only for a value outside the four named levels.
  return Z_DEFAULT_COMPRESSION;
}

[[noreturn]] void Fail(const char* what, const z_stream& z, int rc) {
  std::string text = std::string(what) + ": ";
  // zlib's own message is preferred; without one, the return code is named.
  text += z.msg != nullptr ? z.msg : ("zlib error " + std::to_string(rc));
  throw EZStreamError(text);
}

// zlib counts in 32-bit units; feed it in pieces it can take.
uInt Chunk(int64_t left) {
  // Half of uInt's range keeps each piece well inside zlib's 32-bit counters: with a 32-bit uInt,
  // a 5 GiB write goes in as 2147483647, 2147483647 and 1073741826 bytes.
  return static_cast<uInt>(std::min<int64_t>(left, std::numeric_limits<uInt>::max() / 2));
}

}  // namespace

void ReportZProgress(IXWorker* worker, int64_t done, int64_t expected) {
  // A non-positive expected count means unknown, so nothing is reported and no division by zero
  // happens.
  if (worker == nullptr || expected <= 0) return;
  try {
    const double percent =
        std::round(static_cast<double>(done) * 100.0 / static_cast<double>(expected));
    // The percentage lands on the current level's scale, so a level with
    // Max 100 receives exactly the percentage.
    IXProgress& progress = worker->GetProgress();
    // Example: 512 of 2048 bytes gives 25; with Max 400 the position set is 100. The clamp keeps
    // the value inside uint32 range.
    const double position = percent * progress.GetMax() / 100.0;
    progress.SetPosition(static_cast<uint32_t>(std::clamp(position, 0.0, 4294967295.0)));
  } catch (const std::exception&) {
    // Progress never breaks the data path.
  }
}

struct TXZCompressionStream::State {
  z_stream z{};
};
struct TXZDecompressionStream::State {
  z_stream z{};
};

TXZCompressionStream::TXZCompressionStream(TStream& target, TXZCompressionLevel level,
                                           int64_t expected, IXWorker* worker)
    : target_(target),
      expected_(expected),
      worker_(worker),
      z_(std::make_unique<State>()),
      out_(kZBlock) {
  // Window bits 15 without an offset select the zlib wrapper, and memory level 8 is zlib's
  // default.
  const int rc = deflateInit2(&z_->z, ZLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) Fail("cannot start compression", z_->z, rc);
}

TXZCompressionStream::~TXZCompressionStream() {
  if (!finished_) {
    try {
      Finish();
    } catch (const std::exception&) {
      // The owner did not finish explicitly and the target failed; callers
      // that care about the result call Finish themselves.
    }
  }
  // Runs even when Finish threw, so zlib's state is always released.
  deflateEnd(&z_->z);
}

void TXZCompressionStream::Pump(int flush) {
  for (;;) {
    z_->z.next_out = out_.data();
    z_->z.avail_out = static_cast<uInt>(out_.size());
    const int rc = deflate(&z_->z, flush);
    if (rc == Z_STREAM_ERROR) Fail("compression failed", z_->z, rc);
    const size_t produced = out_.size() - z_->z.avail_out;
    if (produced > 0) target_.WriteBuffer(out_.data(), static_cast<int64_t>(produced));
    // Without Z_FINISH, the loop ends once all input is taken and deflate left output room, so
    // nothing is pending. With Z_FINISH, it loops until the end marker is written.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : z_->z.avail_in == 0 && z_->z.avail_out != 0) {
      break;
    }
  }
}

int64_t TXZCompressionStream::Write(const void* buffer, int64_t count) {
  if (finished_) throw EZStreamError("write after the compression stream was finished");
  const auto* p = static_cast<const Bytef*>(buffer);
  int64_t left = count;
  while (left > 0) {
    const uInt n = Chunk(left);
    z_->z.next_in = const_cast<Bytef*>(p);
    z_->z.avail_in = n;
    Pump(Z_NO_FLUSH);
    p += n;
    left -= n;
    totalIn_ += n;
    // Progress here counts uncompressed bytes taken in against `expected`.
    ReportZProgress(worker_, totalIn_, expected_);
  }
  return count;
}

void TXZCompressionStream::Finish() {
  if (finished_) return;
  // Set before Pump, so a target that fails here is not finished again by the destructor.
  finished_ = true;
  z_->z.next_in = nullptr;
  z_->z.avail_in = 0;
  Pump(Z_FINISH);
}

int64_t TXZCompressionStream::Read(void*, int64_t) {
  throw EZStreamError("a compression stream cannot be read");
}

int64_t TXZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // The only answerable query is the position, which is the uncompressed byte count, the same as
  // Size.
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return totalIn_;
  throw EZStreamError("a compression stream cannot seek");
}

void TXZCompressionStream::SetSize(int64_t) {
  throw EZStreamError("a compression stream has no settable size");
}

int64_t TXZCompressionStream::CompressBuffer(const void* buffer, int64_t count) {
  return Write(buffer, count);
}

int64_t TXZCompressionStream::CompressFrom(TStream& source, int64_t count) {
  // A count of 0 means the whole source from position 0; an empty source then copies nothing.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The block is at most 1 MiB, and a smaller count gets a block of exactly its size.
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
    source.ReadBuffer(block.data(), n);
    Write(block.data(), n);
    left -= n;
  }
  return count;
}

TXZDecompressionStream::TXZDecompressionStream(TStream& source, int64_t expected, IXWorker* worker)
    : source_(source),
      expected_(expected),
      worker_(worker),
      z_(std::make_unique<State>()),
      in_(kZBlock) {
  const int rc = inflateInit2(&z_->z, 15);
  if (rc != Z_OK) Fail("cannot start decompression", z_->z, rc);
}

TXZDecompressionStream::~TXZDecompressionStream() {
  inflateEnd(&z_->z);
}

int64_t TXZDecompressionStream::Read(void* buffer, int64_t count) {
  // A failure kept by an earlier read raises now, after its bytes were handed out.
  if (!failure_.empty()) throw EZStreamError(failure_);
  if (ended_ || count <= 0) return 0;
  auto* p = static_cast<Bytef*>(buffer);
  int64_t delivered = 0;
  try {
    while (delivered < count && !ended_) {
      // Refills only once zlib has consumed the previous block. A source that answers nothing
      // means the compressed data stopped before the zlib stream ended.
      if (z_->z.avail_in == 0) {
        const int64_t n = source_.Read(in_.data(), static_cast<int64_t>(in_.size()));
        if (n <= 0) throw EZStreamError("compressed data ends before its zlib stream");
        z_->z.next_in = in_.data();
        z_->z.avail_in = static_cast<uInt>(n);
      }
      const uInt want = Chunk(count - delivered);
      z_->z.next_out = p + delivered;
      z_->z.avail_out = want;
      const int rc = inflate(&z_->z, Z_NO_FLUSH);
      // What inflate produced before it met the damage counts as delivered.
      delivered += want - z_->z.avail_out;
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
        Fail("corrupt compressed data", z_->z, rc);
      }
      // The end of the zlib stream stops the loop before `count` is reached, and later reads
      // answer 0.
      if (rc == Z_STREAM_END) ended_ = true;
    }
  } catch (const EStreamError& e) {
    // Hand out every byte recovered before the damage; the next read fails.
    if (delivered == 0) throw;
    failure_ = e.what();
  }
  totalOut_ += delivered;
  // The expected count is the compressed size: report the bytes consumed.
  ReportZProgress(worker_, static_cast<int64_t>(z_->z.total_in), expected_);
  return delivered;
}

int64_t TXZDecompressionStream::Write(const void*, int64_t) {
  throw EZStreamError("a decompression stream cannot be written");
}

int64_t TXZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return totalOut_;
  throw EZStreamError("a decompression stream cannot seek");
}

void TXZDecompressionStream::SetSize(int64_t) {
  throw EZStreamError("a decompression stream has no settable size");
}

int64_t TXZDecompressionStream::Drain(TStream* dest) {
  std::vector<uint8_t> block(kZBlock);
  int64_t total = 0;
  for (;;) {
    const int64_t n = Read(block.data(), static_cast<int64_t>(block.size()));
    // A read of 0 means the stream ended; a damaged stream first delivers its last good bytes, and
    // the following read throws.
    if (n == 0) break;
    // Checked before writing, and written as a subtraction so total + n cannot overflow. With
    // total 10 bytes short of 1 GiB, a full 64 KiB block throws, and dest keeps at most
    // kMaxInflatedSize bytes.
    if (n > kMaxInflatedSize - total) throw EInflateLimitError();
    if (dest != nullptr) dest->WriteBuffer(block.data(), n);
    total += n;
  }
  return total;
}

}  // namespace vx
