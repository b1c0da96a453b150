/*
 * Logs the two shell calls that have no effect here, and forwards a menu change to
 * xdg-desktop-menu forceupdate.
 */
#include "host/shell_notify.h"

#include <cerrno>

#include <fmt/core.h>

#include "host/host_log.h"
#include "host/host_system.h"
#include "host/process.h"

namespace vx {

void SHChangeNotify(int32_t event, uint32_t flags, std::string_view path) {
  HostLog(fmt::format("SHChangeNotify(0x{:x}, 0x{:x}, \"{}\"): no effect on this host",
                      static_cast<uint32_t>(event), flags, path));
}

bool SystemParametersInfoW(uint32_t action, uint32_t uiParam, std::string_view param,
                           uint32_t flags) {
  HostLog(fmt::format("SystemParametersInfoW({}, {}, \"{}\", {}): no effect on this host", action,
                      uiParam, param, flags));
  return true;
}

void NotifyApplicationsMenuChanged(TXMenuScope scope) {
  // A non-empty Root among the host locations marks a sandbox, where a System scope still updates
  // only the user's menu.
  const bool sandboxed = !CurrentHostLocations().Root.empty();
  const bool system = scope == TXMenuScope::System && !sandboxed;
  int errorCode = 0;
  if (!RunProgram("xdg-desktop-menu",
                  system ? "forceupdate --mode system" : "forceupdate --mode user", {}, errorCode,
                  false, false, true) &&
      errorCode != ENOENT) {
    HostLog(fmt::format("xdg-desktop-menu could not be started (error {})", errorCode));
  }
}

}  // namespace vx
