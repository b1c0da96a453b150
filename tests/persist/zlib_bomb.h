// Decompression bombs written bit by bit from RFC 1950 and 1951, not by any
// compressor: a zlib stream with one fixed-Huffman block holding a literal
// zero and then copies of 258 bytes at distance 1, each 13 bits long, so
// that a few megabytes inflate to gigabytes of zeros.
#pragma once

#include <cstdint>
#include <string>

namespace vx::test {

// The zlib stream of 1 + 258 * ((zeros - 1) / 258) zero bytes (zeros >= 1).
inline std::string ZeroBomb(uint64_t zeros) {
  std::string out = "\x78\x01";  // deflate, 32 KiB window, no dictionary
  uint64_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t value, int n) {  // fields: least significant bit first
    bits |= static_cast<uint64_t>(value) << count;
    for (count += n; count >= 8; count -= 8, bits >>= 8) out += static_cast<char>(bits & 0xFF);
  };
  const auto code = [&](uint32_t value, int n) {  // Huffman codes: most significant bit first
    uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1U) << (n - 1 - i);
    put(reversed, n);
  };
  const auto copy = [&] {
    code(0xC5, 8);  // length 258 (symbol 285)
    code(0, 5);     // distance 1 (distance code 0)
  };
  put(1, 1);      // the last block
  put(1, 2);      // fixed Huffman codes
  code(0x30, 8);  // literal 0
  // Eight copies are 104 bits, whole bytes: from the second group of eight
  // on, every group is the same 13 bytes, which are repeated as bytes.
  const uint64_t copies = (zeros - 1) / 258;
  out.reserve(copies / 8 * 13 + 16);
  std::string group;
  for (uint64_t g = 0; g < copies / 8; ++g) {
    if (g >= 2) {
      out += group;
      continue;
    }
    const size_t start = out.size();
    for (int i = 0; i < 8; ++i) copy();
    if (g == 1) group = out.substr(start);
  }
  for (uint64_t i = 0; i < copies % 8; ++i) copy();
  code(0, 7);  // end of block (symbol 256)
  if (count > 0) put(0, 8 - count);
  const uint64_t total = 1 + copies * 258;
  const uint32_t adler = static_cast<uint32_t>(total % 65521) << 16 | 1;  // Adler-32 of zeros
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(adler >> shift & 0xFF);
  return out;
}

}  // namespace vx::test
