// Pictures as the graphics layer sees them, and the 32-bit picture with an
// alpha channel that it resamples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class TXRGBAImage;

// A picture of any kind the platform can draw.
class IXPicture {
 public:
  virtual ~IXPicture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The pixels of a picture with alpha transparency; null for any other.
  virtual const TXRGBAImage* AlphaPixels() const = 0;
  // Whether the picture is a bitmap, which the platform's high-level
  // graphics interface draws directly.
  virtual bool IsBitmap() const = 0;
};

// A 32-bit picture with alpha: rows of R, G, B, A bytes, top row first, the
// colours not premultiplied by alpha.
class TXRGBAImage final : public IXPicture {
 public:
  static constexpr int kChannels = 4;

  TXRGBAImage() = default;
  // A blank (transparent black) picture; negative sides count as 0.
  TXRGBAImage(int width, int height) { SetSize(width, height); }

  // Makes the picture blank at the new size, keeping its buffer when it is
  // large enough.
  void SetSize(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  const TXRGBAImage* AlphaPixels() const override { return this; }
  bool IsBitmap() const override { return false; }

  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * Stride(); }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * Stride(); }
  uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<size_t>(x) * kChannels; }
  const uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<size_t>(x) * kChannels; }
  size_t Stride() const { return static_cast<size_t>(width_) * kChannels; }
  const std::vector<uint8_t>& Bytes() const { return pixels_; }

  bool operator==(const TXRGBAImage& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace vx
