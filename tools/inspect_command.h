// velmora inspect: a container's structure as JSON, resource checks and
// extraction.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora inspect FILE [--base N] [--check] [--extract GROUP:HEADER:RESOURCE]
int InspectCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
