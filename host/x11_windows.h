// The X11 backend of the window system, over xcb.
#pragma once

#include <memory>

#include "host/windows.h"

namespace vx {

// The backend for the display of $DISPLAY; nullptr when it cannot be
// opened.
std::unique_ptr<INxWindowSystem> OpenX11WindowSystem();

// The type of the client messages that carry a window message.
inline constexpr std::string_view kWindowMessageType = "_VELMORA_WINDOW_MESSAGE";
// Registered message ids are the name's atom above this base, keeping them
// apart from the fixed message numbers below it.
inline constexpr uint32_t kRegisteredMessageBase = 0xC000;

}  // namespace vx
