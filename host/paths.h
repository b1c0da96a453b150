// Small path helpers shared by the host layer. Script paths may use "\" as
// separator; the host turns it into "/" whenever it touches the file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The folder delimiter every folder value of the host ends with.
inline constexpr char kPathDelim = '/';

// The path with every "\" turned into "/".
std::filesystem::path ToHostPath(std::string_view path);

// The path's text with exactly one trailing "/" (an empty path stays empty).
std::string WithTrailingDelim(const std::filesystem::path& path);

}  // namespace vx
