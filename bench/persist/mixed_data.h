// Deterministic benchmark payloads: text-like runs mixed with noise, so that
// compression has real work to do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::bench {

inline std::string MixedData(size_t size, uint32_t seed) {
  std::string out;
  out.reserve(size);
  uint32_t x = seed;
  const std::string text = "Corvessa setup data: files, folders, registry values. ";
  while (out.size() < size) {
    x = x * 1664525U + 1013904223U;
    if ((x >> 28) < 10) {
      out += text;
    } else {
      for (int i = 0; i < 16; ++i) {
        x = x * 1664525U + 1013904223U;
        out += static_cast<char>(x >> 24);
      }
    }
  }
  out.resize(size);
  return out;
}

}  // namespace vx::bench
