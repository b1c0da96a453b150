/*
 * Starts programs on POSIX and waits for them as asked. RunProgram builds a Windows-style command
 * line from the quoted file and its parameters and splits it with SplitCommandLine. It then puts
 * the host path, or the bare name for a PATH search, in argv[0] and hands the vector to
 * SpawnProcess, which uses posix_spawn or posix_spawnp with the environment from ChildEnvironment
 * and an optional chdir. After a start, the child is reaped by a detached thread, waited for on a
 * worker thread that signals the caller's hook through an eventfd, or waited for directly.
 */
#include "host/process.h"

#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include <fmt/core.h>

#include "host/host_log.h"
#include "host/host_system.h"
#include "host/paths.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Retries waitpid only when a signal interrupted it; success or any other error ends the loop, and
// the exit status is not used.
void WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits on a worker thread and signals an event descriptor when the process
// has ended, so the caller's hook can keep its own loop running.
void WaitForExitWithHook(pid_t pid, const TXProcessWait& whileWaiting) {
  // EFD_CLOEXEC keeps the descriptor out of programs spawned later. When no eventfd can be made,
  // the hook is not called and this blocks as if none were given.
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  if (fd < 0) {
    WaitForExit(pid);
    return;
  }
  // After the process ends, the thread adds 1 to the eventfd counter, which makes fd readable for
  // the hook.
  std::thread waiter([pid, fd] {
    WaitForExit(pid);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
  });
  // The process is waited for even when the hook throws.
  struct Join {
    std::thread& waiter;
    int fd;
    // Joins before closing, so the worker never writes to a descriptor that is already closed and
    // perhaps reused. If the hook returns early, this still blocks until the process ends.
    ~Join() {
      waiter.join();
      ::close(fd);
    }
  } join{waiter, fd};
  whileWaiting(fd);
}

}  // namespace

fs::path RunningProgramPath() {
  std::error_code ec;
  // On failure the error is dropped and the path is empty.
  return fs::read_symlink("/proc/self/exe", ec);
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  // An empty or all-blank line yields no arguments.
  if (i == n) return args;
  // The program name: no escapes, quotes only delimit.
  std::string first;
  // Example: "C:\a b\x.exe" -v gives C:\a b\x.exe. A quote that is never closed takes the rest of
  // the line, and text right after the closing quote up to the next blank is appended.
  if (line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    const size_t end = close == std::string_view::npos ? n : close;
    first = line.substr(i + 1, end - i - 1);
    i = end == n ? n : end + 1;
  }
  while (i < n && !IsBlank(line[i])) first += line[i++];
  args.push_back(std::move(first));
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) arg += line[i++];
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        // Example: "a""b" gives a"b, because "" inside quotes is a literal quote.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

pid_t SpawnProcess(const std::vector<std::string>& argv, const fs::path& workingFolder,
                   bool searchPath, int& errorCode) {
  errorCode = 0;
  if (argv.empty() || argv[0].empty()) {
    errorCode = ENOENT;
    return -1;
  }
  std::vector<char*> args;
  // posix_spawn takes char* arrays; the strings live in argv, which outlasts the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> environment = ChildEnvironment(CurrentHostLocations());
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, so rc is what goes to
  // errorCode.
  const int rc = searchPath
                     ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data())
                     : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    errorCode = rc;
    return -1;
  }
  return pid;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] { WaitForExit(pid); }).detach();
}

bool RunProgram(std::string_view file, std::string_view parameters, std::string_view workingFolder,
                int& errorCode, bool /*minimized*/, bool /*waitForInputIdle*/, bool waitForExit,
                const TXProcessWait& whileWaiting) {
  // Quoting the file keeps blanks in it from splitting it; argv[0] from the split is replaced
  // below anyway.
  std::string commandLine = "\"" + std::string(file) + "\" " + std::string(parameters);
  std::vector<std::string> argv = SplitCommandLine(commandLine);
  // A bare name ("sh") is looked up in PATH, as the system's own search
  // finds programs; anything else is a script path.
  const bool bare = !file.empty() && file.find_first_of("/\\") == std::string_view::npos;
  fs::path program, folder;
  try {
    program = bare ? fs::path(file) : HostPathFromScript(file);
    if (!workingFolder.empty()) {
      folder = HostPathFromScript(workingFolder);
    } else if (!bare) {
      // For a path without a working folder, the child starts in the program's folder. For a bare
      // name, folder stays empty and the child keeps the current directory.
      folder = program.parent_path();
    }
  } catch (const EScriptPathError& e) {
    HostLog(fmt::format("RunProgram: {}", e.what()));
    errorCode = EINVAL;
    return false;
  }
  if (!argv.empty()) argv[0] = program.string();
  const pid_t pid = SpawnProcess(argv, folder, bare, errorCode);
  if (pid < 0) return false;
  if (!waitForExit) {
    ReapInBackground(pid);
  } else if (whileWaiting) {
    WaitForExitWithHook(pid, whileWaiting);
  } else {
    WaitForExit(pid);
  }
  return true;
}

}  // namespace vx
