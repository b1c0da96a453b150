#include "graphics/pixel_rows.h"

#include <algorithm>

#include "graphics/weight_map.h"

namespace vx {

// On x86-64 each row function is compiled twice, for the baseline's 16-byte
// vectors and for AVX2's 32-byte ones, and the loader picks the one the
// processor runs. Neither clone contracts multiply-adds (ISO C++ mode keeps
// them apart), so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
#define VX_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VX_ROW_CLONES
#endif

// Each row is done in plain loops that either treat all lanes alike or work
// pixel by pixel in floats: a single loop mixing bytes and per-pixel work
// would read or write the bytes one at a time.

namespace {

// Rounds to the nearest byte value, halves to even, clamping to 0 … 255
// first (a sum past the ends comes from the kernel's negative lobes at a
// sharp edge; keeping its low 8 bits would turn a dark overshoot bright).
// Adding and taking away 2^23 rounds a float in 0 … 2^23 to an integer in
// the default rounding mode, which is to nearest, halves to even; unlike a
// rounding call it vectorises.
inline float RoundToByteValue(float v) {
  constexpr float kRounder = 8388608.0f;  // 2^23
  v = v >= 0.0f ? v : 0.0f;               // not a number counts as 0
  v = v <= 255.0f ? v : 255.0f;
  return (v + kRounder) - kRounder;
}

// Divides the colours of each pixel by its alpha. An alpha above 0.5 rounds
// to at least 1; below it the pixel is transparent and its colour is
// dropped. The division is done for every pixel (never by less than 0.5) so
// that the loop has no branch.
void Unpremultiply(float* __restrict sums, size_t pixels) {
  for (size_t p = 0; p < pixels; ++p) {
    float* s = sums + 4 * p;
    const float a = s[3];
    const float inverse = 1.0f / (a > 0.5f ? a : 0.5f);
    const float unmultiply = a > 0.5f ? inverse : 0.0f;
    s[0] *= unmultiply;
    s[1] *= unmultiply;
    s[2] *= unmultiply;
  }
}

void Premultiply(float* __restrict values, size_t pixels) {
  for (size_t p = 0; p < pixels; ++p) {
    float* v = values + 4 * p;
    v[0] *= v[3];
    v[1] *= v[3];
    v[2] *= v[3];
  }
}

}  // namespace

VX_ROW_CLONES void PremultiplyRow(const uint8_t* __restrict rgba, size_t pixels,
                                  float* __restrict out) {
  const size_t lanes = 4 * pixels;
  for (size_t i = 0; i < lanes; ++i) out[i] = rgba[i];
  Premultiply(out, pixels);
}

VX_ROW_CLONES void FinishRow(float* __restrict sums, size_t pixels, uint8_t* __restrict rgba) {
  Unpremultiply(sums, pixels);
  const size_t lanes = 4 * pixels;
  for (size_t i = 0; i < lanes; ++i) {
    rgba[i] = static_cast<uint8_t>(static_cast<int32_t>(RoundToByteValue(sums[i])));
  }
}

VX_ROW_CLONES void RoundRow(float* __restrict sums, size_t pixels) {
  Unpremultiply(sums, pixels);
  const size_t lanes = 4 * pixels;
  for (size_t i = 0; i < lanes; ++i) sums[i] = RoundToByteValue(sums[i]);
  Premultiply(sums, pixels);
}

// Summing one pixel's contributors one after another makes a chain of
// dependent additions, each waiting for the last. So the row is summed
// contributor by contributor instead: the k-th contributor of every pixel,
// then the (k+1)-th, which keeps each pixel's order of addition while the
// additions of neighbouring pixels run side by side. Positions with fewer
// contributors than the most add their table's empty slots, whose weight 0
// leaves the sums as they are.
VX_ROW_CLONES void ResampleRow(const float* __restrict row, const TXPixWeightMap& table,
                               float* __restrict sums) {
  const size_t positions = static_cast<size_t>(table.Positions());
  const size_t room = table.Room();
  const TXContributor* slots = table.Slots();
  std::fill_n(sums, 4 * positions, 0.0f);
  for (size_t k = 0; k < static_cast<size_t>(table.MaxContributors()); ++k) {
    for (size_t x = 0; x < positions; ++x) {
      const TXContributor& c = slots[x * room + k];
      const float* p = row + 4 * static_cast<size_t>(c.Pixel);
      float* s = sums + 4 * x;
      for (int lane = 0; lane < 4; ++lane) s[lane] += c.Weight * p[lane];
    }
  }
}

VX_ROW_CLONES void SumRows(const float* __restrict rows, size_t lanes,
                           std::span<const TXContributor> contributors, float* __restrict sums) {
  if (contributors.empty()) {
    std::fill_n(sums, lanes, 0.0f);
    return;
  }
  // A strip of the sums small enough to stay in the first-level cache while
  // every contributing row adds its share.
  constexpr size_t kStrip = 1024;
  for (size_t start = 0; start < lanes; start += kStrip) {
    const size_t n = std::min(kStrip, lanes - start);
    float* __restrict s = sums + start;
    const float* __restrict first =
        rows + lanes * static_cast<size_t>(contributors[0].Pixel) + start;
    const float w0 = contributors[0].Weight;
    for (size_t i = 0; i < n; ++i) s[i] = w0 * first[i];
    for (size_t k = 1; k < contributors.size(); ++k) {
      const float* __restrict r = rows + lanes * static_cast<size_t>(contributors[k].Pixel) + start;
      const float w = contributors[k].Weight;
      for (size_t i = 0; i < n; ++i) s[i] += w * r[i];
    }
  }
}

}  // namespace vx
