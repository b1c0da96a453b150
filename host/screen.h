// The primary display's size: the default screen of the X display that
// $DISPLAY names.
#pragma once

#include <cstdint>
#include <optional>

namespace vx {

struct TXScreenSize {
  uint32_t Width = 0;
  uint32_t Height = 0;
};

// The size in pixels, or nullopt when no display can be opened.
std::optional<TXScreenSize> PrimaryScreenSize();

}  // namespace vx
