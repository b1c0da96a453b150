// Restarting onto a newer setup program: the running program moves itself
// aside, writes the new program in its place, starts it with the user's
// current mode and language and asks the application to terminate. The new
// instance deletes the moved-aside copy, named by its "d" parameter.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

struct TNxRestartRequest {
  bool Typical = true;                // written as -mode:t, else -mode:a
  int CurrentLgID = 9;                // written as -lg:<id>
  std::function<void()> Terminate;    // asks the application to end
  std::filesystem::path ProgramPath;  // empty: the running program
  std::string ExtraArguments;         // appended after the restart's own
};

// The largest program image a restart accepts.
inline constexpr size_t kMaxProgramImageSize = size_t{1} << 30;

// Whether `image` can replace the running program: an ELF executable or
// shared object for this machine's architecture, class and byte order, or a
// script starting with "#!/", of at least a header's size and at most
// kMaxProgramImageSize bytes. An error page or a truncated download is not.
bool IsProgramImageForHost(std::span<const std::byte> image);

// <folder>/<name>_bkp<ext>, or with 1, 2, ... before the extension when that
// name is taken. Creates the folder when missing.
std::filesystem::path RestartBackupName(const std::filesystem::path& program);

// "-mode:t -lg:9", followed by " -d:" and the quoted backup path when one is
// given.
std::string RestartArguments(bool typical, int lgId, const std::filesystem::path& backup);

// Writes `program` in place of the request's program (or, when that cannot
// be moved aside, to a new "tmp..." file in the temporary folder), starts it
// and calls Terminate. A failure to write or start the new program raises
// EXError.
void Restart(std::span<const std::byte> program, const TNxRestartRequest& request);

// What the new instance does with its "d" parameter: after 100 ms, deletes
// the file at the path (quotes removed) when it exists, making it writable
// first. A path that does not exist is ignored.
void RemoveRestartBackup(std::string_view path);

}  // namespace vx
