/*
 * Connects to the X display named by $DISPLAY, reads the pixel size of its default screen and
 * disconnects again.
 */
#include "host/screen.h"

#include <xcb/xcb.h>

namespace vx {

std::optional<TXScreenSize> PrimaryScreenSize() {
  int preferred = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &preferred);
  std::optional<TXScreenSize> size;
  if (xcb_connection_has_error(c) == 0) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
      // xcb_connect set preferred to the default screen's number; every other root screen is
      // skipped.
      if (i != preferred) continue;
      size = TXScreenSize{it.data->width_in_pixels, it.data->height_in_pixels};
      break;
    }
  }
  xcb_disconnect(c);
  return size;
}

}  // namespace vx
