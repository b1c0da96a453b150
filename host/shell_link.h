// Shortcuts. A shell link on this host is a freedesktop Desktop Entry file
// written where the item names its ".lnk" file, with ".lnk" replaced by
// ".desktop" (docs/host.md has the mapping of the icon rules).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The file a shell link at `linkPath` becomes: ".lnk" (any case) replaced
// by ".desktop", or ".desktop" appended ("\" taken as "/").
std::filesystem::path DesktopEntryPath(std::string_view linkPath);

// One argument of a Desktop Entry's Exec key: quoted when it holds a
// reserved character, "%" doubled.
std::string QuoteExecArgument(std::string_view argument);

// Writes the Desktop Entry for a shortcut to `target` with `parameters`
// (a command line split by the Windows rules) and answers the path written.
// The folder is not created. Raises std::runtime_error naming the file when
// it cannot be written.
std::string CreateShellLink(std::string_view linkPath, std::string_view description,
                            std::string_view target, int iconIndex, std::string_view iconFile,
                            std::string_view workingFolder, std::string_view parameters);

}  // namespace vx
