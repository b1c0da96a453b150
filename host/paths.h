// Path helpers shared by the host layer. Script paths may use "\" as
// separator; the host turns it into "/" whenever it touches the file system,
// and every file operation goes through HostPathFromScript, which refuses
// what could reach outside the folders a script may name.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// The folder delimiter every folder value of the host ends with.
inline constexpr char kPathDelim = '/';

// The path with every "\" turned into "/"; nothing is checked. For paths
// that are not script paths (the running program, a value written into a
// file) and for texts that only name a file.
std::filesystem::path ToHostPath(std::string_view path);

// A script path that cannot become a host path. The message names the path
// and the reason.
class EScriptPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file-system path of an (already expanded) script path: "\" turned
// into "/" and "." components dropped. Raises EScriptPathError for a path
// that is empty, names a drive ("C:\x", "C:x") or a network share
// ("\\server\share"), is relative (it would depend on the current folder;
// every macro folder is absolute), or holds a ".." component: once macros
// are expanded the folder a macro named cannot be told from what the script
// wrote after it, so a climb above it cannot be told from a harmless one.
std::filesystem::path HostPathFromScript(std::string_view path);

// The path's text with exactly one trailing "/" (an empty path stays empty).
std::string WithTrailingDelim(const std::filesystem::path& path);

// A script path's text ending with a delimiter: "/" is appended unless it
// already ends with "/" or "\". An empty text stays empty, so that a missing
// folder never turns into the root.
std::string IncludeTrailingDelim(std::string_view path);

}  // namespace vx
