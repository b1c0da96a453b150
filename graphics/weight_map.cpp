#include "graphics/weight_map.h"

#include <algorithm>
#include <cmath>

#include "graphics/filter_kernel.h"

namespace vx {

namespace {

// Mirrors an index into 0 … count-1: below 0 about 0 (-j), from count on
// about the last pixel (2·count-1-j). A kernel wider than the source can
// reach past both ends, so the mirroring repeats until the index is inside.
int32_t MirrorIndex(int64_t j, int64_t count) {
  while (j < 0 || j >= count) j = j < 0 ? -j : 2 * count - 1 - j;
  return static_cast<int32_t>(j);
}

}  // namespace

void TXPixWeightMap::Clear() {
  contributors_.clear();
  counts_.clear();
  room_ = 0;
  maxCount_ = 0;
}

void BuildWeights(TXPixWeightMap& table, int n, int count, const TXFilterKernel& kernel) {
  table.Clear();
  if (count < 2 || n < 2) return;
  const float r = kernel.Radius();
  const float scale = static_cast<float>(n - 1) / static_cast<float>(count - 1);
  const float step = 1.0f / scale;
  const bool enlarging = scale >= 1.0f;
  const float support = enlarging ? r : r * step;
  // Floor(c - s) … Ceil(c + s) holds at most Trunc(2s) + 3 indexes. The
  // range is cut to that room, so float rounding of c ± s at large centres
  // cannot write past a position; what it cuts lies beyond the support.
  table.room_ = static_cast<size_t>(std::max(0.0f, std::trunc(2.0f * support)) + 3.0f);
  table.contributors_.resize(table.room_ * static_cast<size_t>(n));
  table.counts_.assign(static_cast<size_t>(n), 0);

  for (int i = 0; i < n; ++i) {
    TXContributor* slots = table.contributors_.data() + table.room_ * static_cast<size_t>(i);
    int32_t used = 0;
    float sum = 0.0f;
    const float centre = static_cast<float>(i) * step;
    const auto first = static_cast<int64_t>(std::floor(centre - support));
    const auto last = std::min(static_cast<int64_t>(std::ceil(centre + support)),
                               first + static_cast<int64_t>(table.room_) - 1);
    for (int64_t j = first; j <= last; ++j) {
      const float x = centre - static_cast<float>(j);
      const float w = enlarging ? kernel.Filter(x) : scale * kernel.Filter(scale * x);
      if (w == 0.0f) continue;
      slots[used++] = {MirrorIndex(j, count), w};
      sum += w;
    }
    if (sum != 0.0f) {
      const float factor = 1.0f / sum;
      for (int32_t k = 0; k < used; ++k) slots[k].Weight *= factor;
    }
    table.counts_[static_cast<size_t>(i)] = used;
    table.maxCount_ = std::max(table.maxCount_, used);
  }
}

}  // namespace vx
