/*
 * Builds one shared images box from every built-in picture on first use and hands out that same
 * box on every later call.
 */
#include "app/setup_artwork.h"

namespace vx {

const TXImagesBox& SetupImages() {
  static const TXImagesBox images = [] {
    TXImagesBox box;
    for (const TXImageEntry& entry : BuiltInImages()) box.Add(entry.Name, entry.Bytes);
    return box;
  }();
  return images;
}

}  // namespace vx
