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

// Script paths as text, before they touch the file system; "\" and "/" both
// separate.
// The folder part, up to and including the last separator; empty without one.
std::string_view ScriptFolder(std::string_view path);
// The part after the last separator.
std::string_view ScriptFileName(std::string_view path);
// The file name's extension, from its last "." ("" without one).
std::string_view ScriptExtension(std::string_view path);
// The path with the file name's extension replaced by `extension` (which
// starts with "." or is empty, removing it).
std::string ChangeScriptExtension(std::string_view path, std::string_view extension);
// The folder with "\" appended unless it ends with a separator. An empty
// folder stays empty: a separator alone would name the root of the file
// system, while a bare name is refused as relative.
std::string WithScriptDelim(std::string_view folder);

}  // namespace vx
