// velmora script dump: an install script or undo log as JSON.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora script dump FILE [--undo]
int ScriptCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
