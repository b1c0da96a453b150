// Bounds-checked reading of little- and big-endian integers from a byte
// buffer, for the parsers of outside files: every read answers nullopt
// instead of reading past the end, whatever offset a damaged file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vx {

class TXByteReader {
 public:
  explicit TXByteReader(std::span<const uint8_t> bytes, bool bigEndian = false)
      : bytes_(bytes), bigEndian_(bigEndian) {}

  size_t Size() const { return bytes_.size(); }
  // Whether `count` bytes starting at `offset` lie inside the buffer.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::optional<uint8_t> U8(uint64_t offset) const { return Read<uint8_t>(offset); }
  std::optional<uint16_t> U16(uint64_t offset) const { return Read<uint16_t>(offset); }
  std::optional<uint32_t> U32(uint64_t offset) const { return Read<uint32_t>(offset); }
  std::optional<uint64_t> U64(uint64_t offset) const { return Read<uint64_t>(offset); }
  // Whether the bytes at `offset` are exactly `text`.
  bool Matches(uint64_t offset, std::string_view text) const {
    if (!Has(offset, text.size())) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (bytes_[offset + i] != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
  }

 private:
  template <class T>
  std::optional<T> Read(uint64_t offset) const {
    if (!Has(offset, sizeof(T))) return std::nullopt;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
      const size_t at = bigEndian_ ? i : sizeof(T) - 1 - i;
      v = static_cast<T>((v << 8) | bytes_[offset + at]);
    }
    return v;
  }

  std::span<const uint8_t> bytes_;
  bool bigEndian_;
};

}  // namespace vx
