/*
 * Implements radius clamping for sizable kernels, the Lanczos formula, and a Lanczos instance
 * built once on first use.
 */
#include "graphics/filter_kernel.h"

#include <cmath>
#include <memory>

namespace vx {

void TXSizableFilterKernel::SetRadius(float radius) {
  if (std::isnan(radius) || radius > kMaxRadius) {
    radius_ = kMaxRadius;
  } else if (radius == 0.0f) {
    radius_ = 1.0f;
  } else {
    radius_ = radius;
  }
}

float TXLanczosKernel::Filter(float x) const {
  constexpr float kPi = 3.1415927f;
  const float r = Radius();
  if (x == 0.0f) return 1.0f;
  // The negated comparison makes a NaN x also yield 0; with radius 3, x = 3.0 gives 0.
  if (!(std::fabs(x) < r)) return 0.0f;
  const float y = std::fabs(x) * kPi;
  return std::sin(y) * r * std::sin(y / r) / (y * y);
}

const TXLanczosKernel& SharedLanczosKernel() {
  static const std::unique_ptr<TXLanczosKernel> kernel = New<TXLanczosKernel>();
  return *kernel;
}

}  // namespace vx
