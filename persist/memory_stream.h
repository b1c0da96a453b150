// TMemoryStream: a stream over a growable block of memory. Writing past the
// end grows the block; seeking past the end is allowed and a later write
// fills the gap with zero bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream.h"

namespace vx {

class TMemoryStream : public TStream {
  VX_CLASS(TMemoryStream, TStream)
 public:
  TMemoryStream() = default;
  // A stream holding a copy of `bytes`, positioned at the start.
  explicit TMemoryStream(std::string_view bytes);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Grows with zero bytes or truncates; a position past the new end moves to it.
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  // The bytes, valid until the next write or size change.
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  // The whole content as text (a copy).
  std::string ToString() const { return std::string(data_.begin(), data_.end()); }
  // Empties the stream and moves to the start.
  void Clear();

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace vx
