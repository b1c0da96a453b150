/*
 * Resizes the RGBA buffer, clamping negative sides to 0 and zero-filling every byte.
 */
#include "graphics/picture.h"

#include <algorithm>

namespace vx {

void TXRGBAImage::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(Stride() * static_cast<size_t>(height_), 0);
}

}  // namespace vx
