// Sub-commands that show what the host layer makes of a script's paths.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora expand TEXT...: each text's path-macro expansion on its own line.
int ExpandCommand(std::span<const std::string_view> args);
// velmora folders: the host's folder values and special folders as JSON.
int FoldersCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
