// zlib compression and decompression streams (RFC 1950 streams, window bits
// 15) over another stream, reporting percentage progress to a worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/stream.h"

namespace vx {

class IXWorker;

enum TXZCompressionLevel : uint8_t { zcNone, zcFastest, zcDefault, zcMax };

// Raised for zlib failures: corrupt or truncated input, or a library error.
class EZStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// The most bytes one piece of compressed data may inflate to: 1 GiB. DEFLATE
// turns a byte into up to 1032, so a few megabytes of hostile data could ask
// for gigabytes; data that inflates to more is refused with
// EInflateLimitError, never held whole.
inline constexpr int64_t kMaxInflatedSize = int64_t{1} << 30;

class EInflateLimitError : public EZStreamError {
 public:
  EInflateLimitError() : EZStreamError("compressed data inflates to more than 1 GiB") {}
};

// Sends the percentage `done` / `expected` (to the nearest integer) to the
// worker's current progress; nothing without a worker or an expected count.
// Failures while reporting are ignored: progress never breaks the data path.
void ReportZProgress(IXWorker* worker, int64_t done, int64_t expected);

// Write-only: everything written is compressed into the target. Finish
// flushes the end of the zlib stream; the destructor finishes if needed.
class TXZCompressionStream : public TStream {
  VX_CLASS(TXZCompressionStream, TStream)
 public:
  TXZCompressionStream(TStream& target, TXZCompressionLevel level, int64_t expected,
                       IXWorker* worker);
  ~TXZCompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;  // raises: write-only
  int64_t Write(const void* buffer, int64_t count) override;
  // Only the current position may be asked for (the bytes taken in).
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;  // raises
  int64_t Size() override { return totalIn_; }

  void Finish();

  // Compresses `count` bytes; answers the bytes accepted.
  int64_t CompressBuffer(const void* buffer, int64_t count);
  // Compresses `count` bytes of the source from its position, or the whole
  // source from its start when count is 0; answers the bytes copied.
  int64_t CompressFrom(TStream& source, int64_t count);

 private:
  struct State;
  void Pump(int flush);

  TStream& target_;
  int64_t expected_;
  IXWorker* worker_;
  std::unique_ptr<State> z_;
  std::vector<uint8_t> out_;
  int64_t totalIn_ = 0;
  bool finished_ = false;
};

// Read-only: delivers the bytes decompressed from the source; `expected` is
// the number of compressed bytes, and progress counts those consumed. Reads the
// source in blocks of 64 KiB; give it a window (TXSubStream) that ends where
// the compressed data ends so that read-ahead never touches what follows.
class TXZDecompressionStream : public TStream {
  VX_CLASS(TXZDecompressionStream, TStream)
 public:
  TXZDecompressionStream(TStream& source, int64_t expected, IXWorker* worker);
  ~TXZDecompressionStream() override;

  // Raises EZStreamError for corrupt data and for a source that ends before
  // the zlib stream does, once every byte decompressed before the damage has
  // been delivered: a read that meets it returns those bytes, the next one
  // raises.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;  // raises: read-only
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;  // raises
  int64_t Size() override { return totalOut_; }

  bool AtEnd() const { return ended_; }

  int64_t DecompressBuffer(void* buffer, int64_t count) { return Read(buffer, count); }
  // Reads 64 KiB at a time into `dest` until a read delivers nothing;
  // answers the bytes written. Raises EInflateLimitError, with at most
  // kMaxInflatedSize bytes written, for data that inflates to more.
  int64_t DecompressTo(TStream& dest) { return Drain(&dest); }
  // The same without keeping the bytes: how many there are.
  int64_t CountToEnd() { return Drain(nullptr); }

 private:
  struct State;

  int64_t Drain(TStream* dest);

  TStream& source_;
  int64_t expected_;
  IXWorker* worker_;
  std::unique_ptr<State> z_;
  std::vector<uint8_t> in_;
  int64_t totalOut_ = 0;
  bool ended_ = false;
  std::string failure_;  // the damage met after delivering some bytes
};

}  // namespace vx
