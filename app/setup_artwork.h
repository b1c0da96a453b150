// The wizard's pictures, built into the program: the window icon ("icon"),
// the background ("bg", and "bg_x2" at twice the size for scaled screens)
// and the product's logo ("logo", "logo_x2").
#pragma once

#include <span>

#include "graphics/images_box.h"

namespace vx {

// The built-in pictures. Generated at build time.
std::span<const TXImageEntry> BuiltInImages();

// The images box holding every built-in picture.
const TXImagesBox& SetupImages();

}  // namespace vx
