// TMemoryStream: a growable stream held in memory. The buffer grows
// geometrically and is not zero-filled ahead of writes, so streaming many
// megabytes into it costs one copy per byte plus amortised growth. Large
// buffers (a downloaded install-data file, a setup program) are mapped
// pages of their own, asked for as huge pages and grown by remapping, so
// that filling them neither faults on every 4 KiB page nor copies the
// content when it grows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/stream.h"

namespace vx {

// Frees a memory stream's buffer as it was allocated: unmapped when
// `mapped` is its mapped length, else with delete[].
struct TMemoryBufferRelease {
  size_t mapped = 0;
  void operator()(uint8_t* p) const;
};
using TMemoryBuffer = std::unique_ptr<uint8_t[], TMemoryBufferRelease>;

class TMemoryStream : public TStream {
  VX_CLASS(TMemoryStream, TStream)
 public:
  TMemoryStream() = default;
  // A stream holding a copy of `bytes`, positioned at the start.
  explicit TMemoryStream(std::string_view bytes) { Assign(bytes); }

  int64_t Read(void* buffer, int64_t count) override;
  // Writing past the end grows the stream; a gap left by seeking beyond the
  // end reads as zero bytes.
  int64_t Write(const void* buffer, int64_t count) override;
  // The position may lie beyond the end; negative positions are refused.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }

  std::span<const uint8_t> Bytes() const { return {data_.get(), size_}; }
  // The bytes, valid until the next write or size change.
  uint8_t* Memory() { return data_.get(); }
  const uint8_t* Memory() const { return data_.get(); }
  std::string_view AsText() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
  // Writing in place: room for `count` bytes at the position (not
  // initialised; valid until the next call that changes the stream), then
  // CommitWrite with the number actually written there, which moves the
  // position past them and grows the size to cover them. Lets a producer
  // such as a decompressor write straight into the stream.
  uint8_t* WriteSpace(size_t count);
  void CommitWrite(size_t count);
  // Empties the stream and rewinds it.
  void Clear();
  // Replaces the content by the bytes given and rewinds.
  void Assign(std::span<const uint8_t> bytes);
  void Assign(std::string_view text);
  // Replaces the content by the whole of `source` and rewinds both.
  void LoadFromStream(TStream& source);
  // Makes room for `size` bytes, keeping the content, so that writing up to
  // that size copies nothing; new bytes are uninitialised.
  void Reserve(size_t size);

 private:
  // Sets the size; bytes added are zero.
  void Resize(size_t size);

  TMemoryBuffer data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int64_t position_ = 0;
};

}  // namespace vx
