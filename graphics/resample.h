// Lanczos resampling of pictures with an alpha channel.
#pragma once

#include "graphics/picture.h"

namespace vx {

class TXFilterKernel;

// Sides of this many pixels or fewer are stretched, not resampled.
inline constexpr int kMaxStretchedSide = 3;

// Scales `source` into `target`, which becomes a targetWidth × targetHeight
// picture with alpha. In two passes, horizontal then vertical, each with the
// cached weight table for its two lengths; the colours are weighted by alpha,
// so a transparent pixel's colour never shows at the edge of an opaque one,
// and every channel is rounded to a byte, halves to even and clamped to
// 0 … 255, after each pass. When any side of the source or the target is 3
// pixels or less, the source is stretched instead (StretchPicture).
void ResampleTransparent(const TXRGBAImage& source, TXRGBAImage& target, int targetWidth,
                         const TXFilterKernel& kernel, int targetHeight);

}  // namespace vx
