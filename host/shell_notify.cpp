#include "host/shell_notify.h"

#include <fmt/core.h>

#include "host/host_log.h"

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

}  // namespace vx
