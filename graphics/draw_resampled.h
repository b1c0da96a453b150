// Drawing a picture into a rectangle, resampled with a filter kernel where
// that serves better than the platform's stretching.
#pragma once

#include <memory>

#include "graphics/picture.h"

namespace vx {

class TXFilterKernel;

struct TXRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The drawing operations of the platform's canvas that DrawResampled needs.
class IXCanvas {
 public:
  virtual ~IXCanvas() = default;
  // Stretches a picture over a rectangle with the platform's own scaling.
  virtual void StretchDraw(const TXRect& rect, const IXPicture& picture) = 0;
  // Draws a picture at its own size, its top-left corner at (x, y).
  virtual void Draw(int x, int y, const IXPicture& picture) = 0;
  // Draws a bitmap into a rectangle through the platform's high-level
  // graphics interface, which interpolates smoothly.
  virtual void DrawBitmap(const TXRect& rect, const IXPicture& bitmap) = 0;
  // Draws any picture into a new 32-bit bitmap of the picture's own size.
  virtual std::unique_ptr<IXPicture> RenderToBitmap(const IXPicture& picture) = 0;
};

// Draws `picture` into `rect` on `canvas`. Nothing is drawn when a side of
// either is 0 or less. Without a kernel, or at the picture's own size, the
// platform stretches it; a picture with alpha is resampled with `kernel`
// into a picture of the rectangle's size and drawn at its top-left corner; a
// bitmap goes through the high-level interface, and any other picture is
// first drawn into a bitmap of its own size and then drawn as a bitmap.
void DrawResampled(IXCanvas& canvas, const TXRect& rect, const IXPicture& picture,
                   const TXFilterKernel* kernel);

}  // namespace vx
