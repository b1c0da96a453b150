/*
 * Chooses how a picture reaches the canvas: platform stretching, kernel resampling of alpha
 * pixels, or the high-level bitmap path, with other pictures rendered to a bitmap first.
 */
#include "graphics/draw_resampled.h"

#include "graphics/resample.h"

namespace vx {

void DrawResampled(IXCanvas& canvas, const TXRect& rect, const IXPicture& picture,
                   const TXFilterKernel* kernel) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  if (kernel == nullptr || (w == picture.Width() && h == picture.Height())) {
    canvas.StretchDraw(rect, picture);
  } else if (const TXRGBAImage* pixels = picture.AlphaPixels()) {
    TXRGBAImage resampled;
    ResampleTransparent(*pixels, resampled, w, *kernel, h);
    canvas.Draw(rect.Left, rect.Top, resampled);
  } else if (picture.IsBitmap()) {
    canvas.DrawBitmap(rect, picture);
  } else {
    // A picture with neither alpha nor bitmap form is rendered at its own size; if rendering
    // yields null, nothing is drawn.
    const std::unique_ptr<IXPicture> bitmap = canvas.RenderToBitmap(picture);
    if (bitmap) canvas.DrawBitmap(rect, *bitmap);
  }
}

}  // namespace vx
