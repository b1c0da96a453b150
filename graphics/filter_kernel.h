// Filter kernels for resampling: the abstract kernel, the kernel with a
// radius, and the Lanczos kernel, all in 32-bit float arithmetic.
#pragma once

#include "core/persistent.h"

namespace vx {

class TXFilterKernel : public TXPersistent {
  VX_CLASS(TXFilterKernel, TXPersistent)
 public:
  // The kernel's value at distance x from the centre.
  virtual float Filter(float x) const = 0;
  // The distance from the centre beyond which the kernel is 0.
  virtual float Radius() const = 0;
};

class TXSizableFilterKernel : public TXFilterKernel {
  VX_CLASS(TXSizableFilterKernel, TXFilterKernel)
 public:
  static constexpr float kDefaultRadius = 3.0f;
  static constexpr float kMaxRadius = 4.0f;

  float Radius() const override { return radius_; }
  // Above kMaxRadius, or not a number, becomes kMaxRadius; exactly 0 becomes
  // 1; any other value is kept.
  void SetRadius(float radius);

  void Clear() override { radius_ = kDefaultRadius; }

  static void Describe(ClassBuilder<TXSizableFilterKernel>& c) {
    c.Property("Radius", &TXSizableFilterKernel::Radius, &TXSizableFilterKernel::SetRadius);
  }

 private:
  float radius_ = kDefaultRadius;
};

class TXLanczosKernel : public TXSizableFilterKernel {
  VX_CLASS(TXLanczosKernel, TXSizableFilterKernel)
 public:
  // 1 at 0, 0 from the radius on, and in between
  // sin(πx)·r·sin(πx/r) / (πx)², with π as the float 3.1415927.
  float Filter(float x) const override;
};

// The kernel of radius 3 the graphics layer shares, built on first use.
const TXLanczosKernel& SharedLanczosKernel();

}  // namespace vx
