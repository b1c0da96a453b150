// Shortcuts. A shell link on this host is a freedesktop Desktop Entry file
// written where the item names its ".lnk" file, with ".lnk" replaced by
// ".desktop" (docs/host.md has the mapping of the icon rules).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The file a shell link at the script path `linkPath` becomes: ".lnk" (any
// case) replaced by ".desktop", or ".desktop" appended. Raises
// EScriptPathError for a refused path (HostPathFromScript).
std::filesystem::path DesktopEntryPath(std::string_view linkPath);

// One argument of a Desktop Entry's Exec key: quoted when it holds a
// reserved character, "%" doubled.
std::string QuoteExecArgument(std::string_view argument);

// What a shortcut's target is: a link (a URL: "://" or "mailto:"), a
// program (an executable file, or a target not there yet), or a document or
// folder (anything else that exists).
enum class TXShortcutKind { Link, Program, Document };
TXShortcutKind ShortcutKind(std::string_view target);

// Writes the Desktop Entry for a shortcut to `target` and answers the path
// written: a link becomes Type=Link with its URL; a program Type=Application
// with Exec holding the program and `parameters` (a command line split by
// the Windows rules); a document or folder Type=Application opening it with
// the desktop's opener (Exec=xdg-open and the quoted target). The folder is
// not created; through a symbolic link the link's target is written. Raises
// std::runtime_error naming the file when it cannot be written (an
// EScriptPathError for a refused link path).
std::string CreateShellLink(std::string_view linkPath, std::string_view description,
                            std::string_view target, int iconIndex, std::string_view iconFile,
                            std::string_view workingFolder, std::string_view parameters);

}  // namespace vx
