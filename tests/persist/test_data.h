// Deterministic test payloads: compressible text mixed with noise.
#pragma once

#include <cstdint>
#include <string>

namespace vx::test {

// Steps a linear congruential generator and, when the top four bits are below 10, appends the
// fixed text, cut to fit. Otherwise it appends up to 16 bytes taken from the top byte of each
// step. The output is exactly size bytes and depends only on seed.
inline std::string MixedBytes(size_t size, uint32_t seed = 1) {
  std::string out;
  out.reserve(size);
  uint32_t x = seed * 2654435761U + 1;
  const std::string text = "Corvessa setup data: files, folders, registry values. ";
  while (out.size() < size) {
    x = x * 1664525U + 1013904223U;
    if ((x >> 28) < 10) {
      out += text.substr(0, std::min(text.size(), size - out.size()));
    } else {
      for (int i = 0; i < 16 && out.size() < size; ++i) {
        x = x * 1664525U + 1013904223U;
        out += static_cast<char>(x >> 24);
      }
    }
  }
  return out;
}

}  // namespace vx::test
