// The program's pictures on the screen: decoding the images of the images
// box and scaling them with the graphics library's Lanczos filter, which
// keeps artwork crisp where the platform's own scaling would blur it.
#pragma once

#include <QImage>
#include <QPixmap>
#include <string_view>

namespace vx {

class TXImagesBox;

// The picture `name` of the box, decoded; a null image when the box is null,
// holds no such picture, or its bytes do not decode.
QImage BoxImage(const TXImagesBox* images, std::string_view name);

// `image` resampled to width × height with the Lanczos filter (colours
// weighted by alpha). A null image stays null.
QImage Resampled(const QImage& image, int width, int height);

// The picture `name` at width × height, or a null pixmap.
QPixmap BoxPixmap(const TXImagesBox* images, std::string_view name, int width, int height);

}  // namespace vx
