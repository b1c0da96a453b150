// Process environment as the host layer sees it. Every location the host
// hands out can be rooted in a sandbox by setting VELMORA_ROOT, so tests and
// the demo never touch the real home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The variable's value; nullopt when it is not set.
std::optional<std::string> GetEnv(std::string_view name);

// The sandbox root from VELMORA_ROOT (made absolute), or an empty path when
// the variable is unset or empty.
std::filesystem::path SandboxRoot();

// The X display the host's windows and messages use: $DISPLAY, but in a
// sandbox only $VELMORA_DISPLAY (a display given for the sandbox, such as
// the tests' own X server), never the desktop's inherited one. nullopt when
// there is none.
std::optional<std::string> WindowDisplay();

}  // namespace vx
