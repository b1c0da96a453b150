// Profile and INI files with the semantics install scripts rely on:
// sections and keys are found without regard to ASCII case and keep the
// spelling they were first written with; a null key deletes the whole
// section, a null value deletes the key; the file and the section are
// created when missing. A file name without a folder lies in the
// compatibility area's Windows folder; any other file name is a script path
// (HostPathFromScript: a refused one makes the call fail). A UTF-8
// byte-order mark is kept. Every change is one read-modify-write under a
// lock file beside the target, so writers in several processes lose
// nothing; it is written to a temporary file beside the target and renamed
// over it, so a crash never leaves a half-written file. Through a symbolic
// link the link's target is changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The profile file the profile calls change: "win.ini" in the
// compatibility area's Windows folder.
std::filesystem::path ProfileFilePath();

// The file an INI call with `file` works on: a bare name in the Windows
// folder, anything else HostPathFromScript (which raises EScriptPathError).
std::filesystem::path PrivateProfilePath(std::string_view file);

// Section and key names are taken without surrounding blanks and control
// characters, as they are read. False, with nothing written, for what would
// not read back: a blank section or one holding "]" or a line break, a
// blank key, one holding "=" or a line break or starting with "[" or ";",
// and a value holding a line break.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file);
// Replaces the section's content by `entries`: "key=value" lines separated
// by NUL characters (as the system call takes them) or line breaks.
bool WritePrivateProfileSection(std::string_view section, std::string_view entries,
                                std::string_view file);
bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value);
bool WriteProfileSection(std::string_view section, std::string_view entries);

// The value of the key (surrounding blanks removed); nullopt when the file,
// the section or the key is missing.
std::optional<std::string> GetPrivateProfileString(std::string_view section, std::string_view key,
                                                   std::string_view file);

}  // namespace vx
