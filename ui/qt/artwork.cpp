/*
 * Turns named entries of the images box into Qt images and pixmaps. BoxImage decodes the stored
 * bytes. Resampled converts them to RGBA8888, copies the rows into the graphics library's image,
 * filters it and copies the rows back. BoxPixmap chains the two.
 */
#include "ui/qt/artwork.h"

#include <cstring>

#include "graphics/filter_kernel.h"
#include "graphics/images_box.h"
#include "graphics/resample.h"

namespace vx {

QImage BoxImage(const TXImagesBox* images, std::string_view name) {
  const TXImageEntry* entry = images != nullptr ? images->Find(name) : nullptr;
  if (entry == nullptr) return {};
  QImage image;
  image.loadFromData(entry->Bytes.data(), static_cast<int>(entry->Bytes.size()));
  return image;
}

QImage Resampled(const QImage& image, int width, int height) {
  if (image.isNull() || width <= 0 || height <= 0) return {};
  const QImage source = image.convertToFormat(QImage::Format_RGBA8888);
  // A picture already at the requested size is returned as converted, without filtering.
  if (source.width() == width && source.height() == height) return source;
  TXRGBAImage pixels(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    std::memcpy(pixels.Row(y), source.constScanLine(y), pixels.Stride());
  }
  TXRGBAImage target;
  ResampleTransparent(pixels, target, width, SharedLanczosKernel(), height);
  QImage out(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), target.Row(y), target.Stride());
  return out;
}

QPixmap BoxPixmap(const TXImagesBox* images, std::string_view name, int width, int height) {
  const QImage image = Resampled(BoxImage(images, name), width, height);
  // Any failure along the way ends as a null pixmap: a null box, a missing entry, bytes that do
  // not decode, or a width or height of zero or less.
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

}  // namespace vx
