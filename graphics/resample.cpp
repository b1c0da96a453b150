#include "graphics/resample.h"

#include <memory>
#include <vector>

#include "graphics/pixel_rows.h"
#include "graphics/stretch.h"
#include "graphics/weight_cache.h"

namespace vx {

namespace {

// The working rows of one thread, kept between calls so that a resampling
// whose tables are cached allocates nothing once these have grown to size.
struct TXResampleRows {
  std::vector<float> source;  // one source row, premultiplied
  std::vector<float> sums;    // one destination row of weighted sums
  // The horizontal pass's result, target width × source height: bytes, held
  // as premultiplied floats so that the vertical pass reads them as they are.
  std::vector<float> between;
};

TXResampleRows& ThreadRows() {
  thread_local TXResampleRows rows;
  return rows;
}

void Grow(std::vector<float>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace

void ResampleTransparent(const TXRGBAImage& source, TXRGBAImage& target, int targetWidth,
                         const TXFilterKernel& kernel, int targetHeight) {
  if (&source == &target) {
    const TXRGBAImage copy = source;
    ResampleTransparent(copy, target, targetWidth, kernel, targetHeight);
    return;
  }
  target.SetSize(targetWidth, targetHeight);
  const int sw = source.Width(), sh = source.Height();
  const int dw = target.Width(), dh = target.Height();
  if (sw <= kMaxStretchedSide || sh <= kMaxStretchedSide || dw <= kMaxStretchedSide ||
      dh <= kMaxStretchedSide) {
    StretchPicture(source, target);
    return;
  }

  const std::shared_ptr<const TXPixWeightMap> across = CachedWeights(dw, sw, kernel);
  const std::shared_ptr<const TXPixWeightMap> down = CachedWeights(dh, sh, kernel);
  TXResampleRows& rows = ThreadRows();
  const size_t lanes = 4 * static_cast<size_t>(dw);
  Grow(rows.source, 4 * static_cast<size_t>(sw));
  Grow(rows.sums, lanes);
  Grow(rows.between, lanes * static_cast<size_t>(sh));

  for (int y = 0; y < sh; ++y) {
    float* between = rows.between.data() + lanes * static_cast<size_t>(y);
    PremultiplyRow(source.Row(y), static_cast<size_t>(sw), rows.source.data());
    ResampleRow(rows.source.data(), *across, between);
    RoundRow(between, static_cast<size_t>(dw));
  }
  for (int y = 0; y < dh; ++y) {
    SumRows(rows.between.data(), lanes, down->Contributors(y), rows.sums.data());
    FinishRow(rows.sums.data(), static_cast<size_t>(dw), target.Row(y));
  }
}

}  // namespace vx
