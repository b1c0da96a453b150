// What DrawResampled asks of the canvas for each kind of picture and size.
// The platform canvas lives in the front-ends, so a recording canvas stands
// in for it here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw_resampled.h"
#include "graphics/filter_kernel.h"
#include "graphics/resample.h"

namespace vx {
namespace {

// A picture of the platform's that is not one of ours (a bitmap, an icon).
class ForeignPictureDouble : public IXPicture {
 public:
  // A picture with a set size and no alpha pixels. The bitmap flag decides which of
  // DrawResampled's paths it takes.
  ForeignPictureDouble(int w, int h, bool bitmap) : w_(w), h_(h), bitmap_(bitmap) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  const TXRGBAImage* AlphaPixels() const override { return nullptr; }
  bool IsBitmap() const override { return bitmap_; }

 private:
  int w_, h_;
  bool bitmap_;
};

// Width and height are copied when the call happens, so they show the size of the picture that was
// passed.
struct Call {
  std::string op;
  TXRect rect;
  const IXPicture* picture;
  int width, height;
};

// Stands in for the platform canvas: it records every call in order, keeps a copy of the pixels
// Draw received, and remembers the bitmap made by RenderToBitmap.
class RecordingCanvasDouble : public IXCanvas {
 public:
  void StretchDraw(const TXRect& rect, const IXPicture& picture) override {
    Record("stretch", rect, picture);
  }
  void Draw(int x, int y, const IXPicture& picture) override {
    // Draw gives only a corner, stored as a zero-size rectangle so tests can read Left and Top.
    Record("draw", {x, y, x, y}, picture);
    if (const TXRGBAImage* pixels = picture.AlphaPixels()) drawn = *pixels;
  }
  void DrawBitmap(const TXRect& rect, const IXPicture& bitmap) override {
    Record("bitmap", rect, bitmap);
  }
  std::unique_ptr<IXPicture> RenderToBitmap(const IXPicture& picture) override {
    // The caller owns the returned bitmap; rendered keeps its address only so tests can compare
    // identity.
    auto bitmap = std::make_unique<ForeignPictureDouble>(picture.Width(), picture.Height(), true);
    rendered = bitmap.get();
    Record("render", {}, picture);
    return bitmap;
  }

  std::vector<Call> calls;
  const IXPicture* rendered = nullptr;
  TXRGBAImage drawn;

 private:
  void Record(const char* op, const TXRect& rect, const IXPicture& picture) {
    calls.push_back({op, rect, &picture, picture.Width(), picture.Height()});
  }
};

std::vector<std::string> Ops(const RecordingCanvasDouble& canvas) {
  std::vector<std::string> ops;
  for (const Call& c : canvas.calls) ops.push_back(c.op);
  return ops;
}

// Every pixel depends on its position, and alpha runs from 128 + x, so the picture is never
// opaque.
TXRGBAImage Gradient(int w, int h) {
  TXRGBAImage picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = picture.Pixel(x, y);
      p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = 90, p[3] = uint8_t(128 + x);
    }
  }
  return picture;
}

TEST(DrawResampled, NothingForEmptyRectanglesOrPictures) {
  const TXRGBAImage picture = Gradient(64, 64);
  const TXRGBAImage empty(0, 10);
  // Zero width, zero height, and Right left of Left.
  const TXRect nothing[] = {{10, 10, 10, 50}, {10, 10, 50, 10}, {50, 10, 10, 40}};
  for (const TXRect& rect : nothing) {
    RecordingCanvasDouble canvas;
    DrawResampled(canvas, rect, picture, &SharedLanczosKernel());
    EXPECT_TRUE(canvas.calls.empty()) << rect.Width() << "x" << rect.Height();
  }
  RecordingCanvasDouble canvas;
  // A picture that is 0 wide is skipped in the same way.
  DrawResampled(canvas, {0, 0, 20, 20}, empty, &SharedLanczosKernel());
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(DrawResampled, ThePlatformStretchesWithoutAKernelOrAtTheSameSize) {
  const TXRGBAImage picture = Gradient(64, 64);
  const ForeignPictureDouble bitmap(64, 64, true);
  // A 48 by 48 alpha picture with no kernel, the alpha picture at its own 64 by 64 size, a 16 by
  // 16 bitmap with no kernel, and the bitmap at its own size.
  const struct {
    TXRect rect;
    const IXPicture* picture;
    bool kernel;
  } cases[] = {{{5, 6, 53, 54}, &picture, false},
               {{5, 6, 69, 70}, &picture, true},
               {{5, 6, 21, 22}, &bitmap, false},
               {{5, 6, 69, 70}, &bitmap, true}};
  for (const auto& c : cases) {
    RecordingCanvasDouble canvas;
    DrawResampled(canvas, c.rect, *c.picture, c.kernel ? &SharedLanczosKernel() : nullptr);
    ASSERT_EQ(Ops(canvas), std::vector<std::string>{"stretch"});
    EXPECT_EQ(canvas.calls[0].picture, c.picture);
    EXPECT_EQ(canvas.calls[0].rect.Right, c.rect.Right);
    EXPECT_EQ(canvas.calls[0].rect.Bottom, c.rect.Bottom);
  }
}

TEST(DrawResampled, PicturesWithAlphaAreResampledAndDrawnAtTheCorner) {
  const TXRGBAImage picture = Gradient(64, 64);
  RecordingCanvasDouble canvas;
  // The target is 48 by 32. The resample with the same kernel must match the pixels drawn at 7, 9.
  DrawResampled(canvas, {7, 9, 55, 41}, picture, &SharedLanczosKernel());
  ASSERT_EQ(Ops(canvas), std::vector<std::string>{"draw"});
  EXPECT_EQ(canvas.calls[0].rect.Left, 7);
  EXPECT_EQ(canvas.calls[0].rect.Top, 9);
  TXRGBAImage expected;
  ResampleTransparent(picture, expected, 48, SharedLanczosKernel(), 32);
  EXPECT_EQ(canvas.drawn, expected);
}

TEST(DrawResampled, BitmapsGoThroughTheHighLevelInterface) {
  const ForeignPictureDouble bitmap(64, 64, true);
  RecordingCanvasDouble canvas;
  // A bitmap shrunk with a kernel goes to DrawBitmap unchanged, with the target rectangle.
  DrawResampled(canvas, {0, 0, 32, 32}, bitmap, &SharedLanczosKernel());
  ASSERT_EQ(Ops(canvas), std::vector<std::string>{"bitmap"});
  EXPECT_EQ(canvas.calls[0].picture, &bitmap);
  EXPECT_EQ(canvas.calls[0].rect.Width(), 32);
}

TEST(DrawResampled, OtherPicturesAreFirstDrawnIntoABitmapOfTheirSize) {
  const ForeignPictureDouble icon(48, 48, false);
  RecordingCanvasDouble canvas;
  DrawResampled(canvas, {0, 0, 16, 16}, icon, &SharedLanczosKernel());
  // A non-bitmap icon is first rendered into a 48 by 48 bitmap, and that bitmap is then drawn into
  // the 16-wide rectangle.
  ASSERT_EQ(Ops(canvas), (std::vector<std::string>{"render", "bitmap"}));
  EXPECT_EQ(canvas.calls[0].picture, &icon);
  EXPECT_EQ(canvas.calls[1].picture, canvas.rendered);
  EXPECT_EQ(canvas.calls[1].width, 48);
  EXPECT_EQ(canvas.calls[1].rect.Width(), 16);
}

}  // namespace
}  // namespace vx
