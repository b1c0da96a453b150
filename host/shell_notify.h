// Calls into the desktop. The shell's change notification (desktops watch
// their folders themselves) and the system parameters (there is no
// system-wide setting to change) have no counterpart on this host: both are
// accepted, logged and do nothing else. A change of the applications menu is
// passed on where the desktop offers a way.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

// Events and flags of the change notification the install items pass.
inline constexpr int32_t SHCNE_CREATE = 0x00000002;
inline constexpr int32_t SHCNE_UPDATEDIR = 0x00001000;
inline constexpr int32_t SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr uint32_t SHCNF_PATHW = 0x0005;
inline constexpr uint32_t SHCNF_FLUSH = 0x1000;

void SHChangeNotify(int32_t event, uint32_t flags, std::string_view path = {});
// Answers true, as the call would.
bool SystemParametersInfoW(uint32_t action, uint32_t uiParam, std::string_view param,
                           uint32_t flags);

// Which applications menu changed: the user's own or the system-wide one.
enum class TXMenuScope { User, System };

// Tells the desktop that entries or folders of the applications menu
// changed: runs "xdg-desktop-menu forceupdate" (searched in PATH; in a
// sandbox always for the user's menu, so the system's menu databases stay
// untouched) and waits for it. Without that program nothing happens; its
// failures are logged, never raised.
void NotifyApplicationsMenuChanged(TXMenuScope scope);

}  // namespace vx
