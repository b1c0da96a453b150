// Starting programs. Command lines follow the Windows rules (a script's
// parameters are written for them) and are split into an argument vector
// for posix_spawn.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The full path of the running program.
std::filesystem::path RunningProgramPath();

// Splits a command line by the Windows rules: the first argument ends at the
// next blank, or at the closing quote when it starts with one; in the others
// blanks inside double quotes are kept, 2n backslashes before a quote give n
// backslashes and a quote that toggles quoting, 2n+1 give n and a literal
// quote, "" inside quotes gives a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts argv[0] (searched in PATH when `searchPath`) with the arguments, in
// `workingFolder` when it is not empty. Answers the process id, or -1 with
// `errorCode` set to the errno of the failure.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder,
                   bool searchPath, int& errorCode);

// Collects the exit status of a started process that nobody waits for, so
// it does not stay behind as a zombie.
void ReapInBackground(pid_t pid);

// Called while RunProgram waits for the started program to end. It receives
// a file descriptor that becomes readable when the program has ended and
// returns once it is readable; a user-interface thread keeps its message
// loop running meanwhile, for example by adding the descriptor to its poll
// set. Without one, RunProgram blocks until the program ends.
using TXProcessWait = std::function<void(int exitFd)>;

// Starts `file` with `parameters` (the command line is the quoted file, a
// blank and the parameters, split by the Windows rules). An empty working
// folder means the file's folder. `minimized` and `waitForInputIdle` have no
// counterpart without a window system and are accepted as no-ops. With
// `waitForExit` it returns when the program has ended. On failure answers
// false with the errno in `errorCode`.
bool RunProgram(std::string_view file, std::string_view parameters, std::string_view workingFolder,
                int& errorCode, bool minimized = false, bool waitForInputIdle = false,
                bool waitForExit = false, const TXProcessWait& whileWaiting = {});

}  // namespace vx
