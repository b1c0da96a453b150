// Sub-commands for the version a file carries.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora stamp-version FILE 1.2.3.4: writes the ELF version note.
int StampVersionCommand(std::span<const std::string_view> args);
// velmora file-version FILE: prints the version the reader finds.
int FileVersionCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
