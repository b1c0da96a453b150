/*
 * Reads the process environment and derives the sandbox root and the X display from it.
 */
#include "host/environment.h"

#include <cstdlib>

namespace vx {

std::optional<std::string> GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path SandboxRoot() {
  const auto root = GetEnv("VELMORA_ROOT");
  if (!root || root->empty()) return {};
  return std::filesystem::absolute(*root).lexically_normal();
}

std::optional<std::string> WindowDisplay() {
  // Inside a sandbox DISPLAY is ignored; an empty value counts as unset.
  auto display = GetEnv(SandboxRoot().empty() ? "DISPLAY" : "VELMORA_DISPLAY");
  if (!display || display->empty()) return std::nullopt;
  return display;
}

}  // namespace vx
