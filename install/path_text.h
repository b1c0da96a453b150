// Script paths as text: the folder and file-name parts of a path that may
// use "\" or "/" as separator, and the comparison of two paths that name a
// file.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The path up to and including its last "\", "/" or ":"; empty when it has
// none.
std::string FolderPart(std::string_view path);
// What follows the last "\", "/" or ":".
std::string FileNamePart(std::string_view path);
// The folder with a trailing separator ("/" is added unless it already ends
// with "\" or "/"); an empty folder stays empty.
std::string WithTrailingSeparator(std::string_view folder);
// Whether two paths name the same file by their text: separators "\" and
// "/" alike, "." components and repeated separators ignored, ASCII letters
// compared without regard to case.
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace vx
