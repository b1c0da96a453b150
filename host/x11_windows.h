// The X11 backend of the window system, over xcb.
#pragma once

#include <memory>

#include "host/windows.h"

namespace vx {

// The backend for the display of WindowDisplay(); nullptr when there is
// none or it cannot be opened.
std::unique_ptr<INxWindowSystem> OpenX11WindowSystem();

// The type of the client messages that carry a window message.
inline constexpr std::string_view kWindowMessageType = "_VELMORA_WINDOW_MESSAGE";
// Registered message ids are the name's atom above this base, keeping them
// apart from the fixed message numbers below it. A server with many atoms
// gives ids above 0xFFFF; the message carries 32 bits, so they still work.
inline constexpr uint32_t kRegisteredMessageBase = 0xC000;

}  // namespace vx
