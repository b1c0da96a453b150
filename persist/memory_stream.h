// TMemoryStream: a growable stream held in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/stream.h"

namespace vx {

class TMemoryStream : public TStream {
  VX_CLASS(TMemoryStream, TStream)
 public:
  TMemoryStream() = default;

  int64_t Read(void* buffer, int64_t count) override;
  // Writing past the end grows the stream; a gap left by seeking beyond the
  // end reads as zero bytes.
  int64_t Write(const void* buffer, int64_t count) override;
  // The position may lie beyond the end; negative positions are refused.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  std::span<const uint8_t> Bytes() const { return data_; }
  uint8_t* Memory() { return data_.data(); }
  std::string_view AsText() const {
    return {reinterpret_cast<const char*>(data_.data()), data_.size()};
  }
  // Empties the stream and rewinds it.
  void Clear();
  // Replaces the content by the bytes given and rewinds.
  void Assign(std::span<const uint8_t> bytes);
  void Assign(std::string_view text);
  // Replaces the content by the whole of `source` and rewinds both.
  void LoadFromStream(TStream& source);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace vx
