/*
 * Stretches a picture by bilinear interpolation of premultiplied RGBA. The column samples are
 * worked out once. For each destination row, the two nearest source rows are premultiplied and
 * blended into one row, each destination pixel is then blended from two pixels of that row, and
 * FinishRow turns the sums back into bytes.
 */
#include "graphics/stretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/pixel_rows.h"

namespace vx {

namespace {

// Where a destination pixel's centre falls in the source: the pixel to its
// left or above and the share of the next one.
struct TXSample {
  int first;
  int second;
  float share;
};

// Maps pixel centres onto the source. For example, d=3 of 6 from 3 gives 3.5·3/6−0.5 = 1.25, so
// pixels 1 and 2 with share 0.25. At the ends, d=5 gives 2.25, which the clamp cuts to 2, and the
// min keeps second at 2 as well.
TXSample SampleAt(int d, int destination, int source) {
  const float at = (static_cast<float>(d) + 0.5f) * static_cast<float>(source) /
                       static_cast<float>(destination) -
                   0.5f;
  const float clamped = std::clamp(at, 0.0f, static_cast<float>(source - 1));
  const int first = static_cast<int>(clamped);
  return {first, std::min(first + 1, source - 1), clamped - static_cast<float>(first)};
}

}  // namespace

void StretchPicture(const TXRGBAImage& source, TXRGBAImage& target) {
  const int sw = source.Width(), sh = source.Height();
  const int dw = target.Width(), dh = target.Height();
  if (dw == 0 || dh == 0) return;
  if (sw == 0 || sh == 0) {
    target.SetSize(dw, dh);
    return;
  }
  std::vector<TXSample> columns(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) columns[static_cast<size_t>(x)] = SampleAt(x, dw, sw);
  const size_t sourceLanes = 4 * static_cast<size_t>(sw);
  std::vector<float> upper(sourceLanes), lower(sourceLanes), sums(4 * static_cast<size_t>(dw));
  for (int y = 0; y < dh; ++y) {
    const TXSample row = SampleAt(y, dh, sh);
    PremultiplyRow(source.Row(row.first), static_cast<size_t>(sw), upper.data());
    PremultiplyRow(source.Row(row.second), static_cast<size_t>(sw), lower.data());
    for (size_t i = 0; i < sourceLanes; ++i) {
      // Blended in place, so upper becomes the one row the column blends below read.
      upper[i] += (lower[i] - upper[i]) * row.share;
    }
    for (int x = 0; x < dw; ++x) {
      const TXSample& column = columns[static_cast<size_t>(x)];
      const float* left = upper.data() + 4 * static_cast<size_t>(column.first);
      const float* right = upper.data() + 4 * static_cast<size_t>(column.second);
      float* s = sums.data() + 4 * static_cast<size_t>(x);
      for (int c = 0; c < 4; ++c) s[c] = left[c] + (right[c] - left[c]) * column.share;
    }
    FinishRow(sums.data(), static_cast<size_t>(dw), target.Row(y));
  }
}

}  // namespace vx
