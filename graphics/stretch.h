// The plain stretching used where the Lanczos filter is not: bilinear
// interpolation of alpha-weighted colours.
#pragma once

#include "graphics/picture.h"

namespace vx {

// Stretches `source` over the whole of `target`, keeping the target's size.
// An empty source leaves the target transparent.
void StretchPicture(const TXRGBAImage& source, TXRGBAImage& target);

}  // namespace vx
