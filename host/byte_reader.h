// Bounds-checked reading of little- and big-endian integers for the parsers
// of outside files: every read answers nullopt instead of reading past the
// end, whatever offset a damaged file names. The bytes come from a buffer in
// memory or from a TXByteSource, such as a file read piece by piece, whose
// reads may fail (a file truncated while it is read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vx {

class TXByteSource {
 public:
  virtual ~TXByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies `count` bytes at `offset` to `out`; false when they cannot all be
  // read.
  virtual bool Read(uint64_t offset, uint8_t* out, size_t count) const = 0;
};

class TXByteReader {
 public:
  explicit TXByteReader(std::span<const uint8_t> bytes, bool bigEndian = false)
      : bytes_(bytes), size_(bytes.size()), bigEndian_(bigEndian) {}
  explicit TXByteReader(const TXByteSource& source, bool bigEndian = false)
      : source_(&source), size_(source.Size()), bigEndian_(bigEndian) {}

  // The same bytes read in the given byte order.
  TXByteReader InByteOrder(bool bigEndian) const {
    TXByteReader r = *this;
    r.bigEndian_ = bigEndian;
    return r;
  }

  uint64_t Size() const { return size_; }
  // Whether `count` bytes starting at `offset` lie inside the bytes.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  std::optional<uint8_t> U8(uint64_t offset) const { return Read<uint8_t>(offset); }
  std::optional<uint16_t> U16(uint64_t offset) const { return Read<uint16_t>(offset); }
  std::optional<uint32_t> U32(uint64_t offset) const { return Read<uint32_t>(offset); }
  std::optional<uint64_t> U64(uint64_t offset) const { return Read<uint64_t>(offset); }
  // Whether the bytes at `offset` are exactly `text`.
  bool Matches(uint64_t offset, std::string_view text) const {
    if (!Has(offset, text.size())) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      auto byte = U8(offset + i);
      if (!byte || *byte != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
  }

 private:
  template <class T>
  std::optional<T> Read(uint64_t offset) const {
    if (!Has(offset, sizeof(T))) return std::nullopt;
    std::array<uint8_t, sizeof(T)> raw;
    if (source_ != nullptr) {
      if (!source_->Read(offset, raw.data(), raw.size())) return std::nullopt;
    } else {
      for (size_t i = 0; i < sizeof(T); ++i) raw[i] = bytes_[offset + i];
    }
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
      const size_t at = bigEndian_ ? i : sizeof(T) - 1 - i;
      v = static_cast<T>((v << 8) | raw[at]);
    }
    return v;
  }

  std::span<const uint8_t> bytes_;
  const TXByteSource* source_ = nullptr;
  uint64_t size_;
  bool bigEndian_;
};

}  // namespace vx
