/*
 * Implements the host tests' helpers on POSIX calls. The sandbox is made with mkdtemp, its path is
 * exported as VELMORA_ROOT, and the earlier value comes back on destruction. Child processes start
 * with fork and execve behind pipes, and there is a FIFO reader with a timeout plus whole-file
 * reading. StartChild reports exec failures through a third close-on-exec pipe, so the caller
 * learns at once whether the program started. FinishChild must then close the pipes and reap the
 * child.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "host/environment.h"

// Children get the current environment, including the VELMORA_ROOT that a live Sandbox has set.
extern char** environ;

namespace vx::test {
namespace fs = std::filesystem;

// The old value is read before the constructor body overwrites it.
Sandbox::Sandbox() : previous_(GetEnv("VELMORA_ROOT")) {
  std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so the string holds the created path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  ::setenv("VELMORA_ROOT", root_.c_str(), 1);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // Each directory gets owner permissions before the iterator descends into it, so folders a test
  // made read-only can be emptied; the error_code forms keep the destructor from throwing.
  for (auto it = fs::recursive_directory_iterator(root_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
  if (previous_) {
    ::setenv("VELMORA_ROOT", previous_->c_str(), 1);
  } else {
    ::unsetenv("VELMORA_ROOT");
  }
}

std::string Sandbox::ScriptPath(std::string_view relative) const {
  // Only the join is a backslash: a root R with "a\b" gives "R\a\b".
  return root_.string() + "\\" + std::string(relative);
}

fs::path Sandbox::HostPath(std::string_view relative) const {
  std::string r(relative);
  // "a\b.txt" becomes root/a/b.txt on the host.
  std::replace(r.begin(), r.end(), '\\', '/');
  return root_ / r;
}

void Sandbox::Put(std::string_view relative, std::string_view bytes, mode_t mode) const {
  const fs::path p = HostPath(relative);
  fs::create_directories(p.parent_path());
  // Written in binary; the chmod after it sets the exact mode, whatever the umask.
  std::ofstream(p, std::ios::binary) << bytes;
  ::chmod(p.c_str(), mode);
}

Child StartChild(const std::vector<std::string>& argv) {
  int in[2], out[2], failed[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(failed, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  // execve takes non-const pointers; the strings stay alive in argv until the call returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Taken before fork: if the parent died before prctl took effect, the child would have another
  // parent and no death signal coming.
  const pid_t parent = ::getpid();
  Child child;
  child.Pid = ::fork();
  if (child.Pid == 0) {
    // Only async-signal-safe calls until exec. The child dies with the test
    // process: a test that crashes or is halted by a sanitizer must not leave
    // a server behind that holds the test runner's output pipe open. (The
    // signal follows the thread that forks: tests start children from their
    // main thread.)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::execve(args[0], args.data(), environ);
    // Reached only when execve failed, and its errno goes through the pipe; on success,
    // close-on-exec closes the pipe without a write.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failed[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(failed[1]);
  int error = 0;
  // The parent closed its own write end above, so this read sees end of file once the child has
  // exec'd, and any bytes mean exec failed; without that close it would block.
  const bool execFailed = child.Pid > 0 && ::read(failed[0], &error, sizeof error) > 0;
  ::close(failed[0]);
  if (child.Pid < 0 || execFailed) {
    ::close(in[1]);
    ::close(out[0]);
    // A child that failed to exec has already exited, and waiting here leaves no zombie.
    if (execFailed) ::waitpid(child.Pid, nullptr, 0);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  child.In = in[1];
  child.Out = out[0];
  return child;
}

// Reads byte by byte, so nothing after the line break is taken from the pipe before the next call.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Interrupted reads are retried; end of file or any other error ends the text.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

int FinishChild(Child& child) {
  // Closing the child's input first lets a child waiting on it finish before the wait.
  if (child.In >= 0) ::close(child.In);
  if (child.Out >= 0) ::close(child.Out);
  child.In = child.Out = -1;
  int status = 0;
  while (::waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal answers -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FifoReader::FifoReader(const fs::path& path) {
  // Fails when the path already exists.
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo failed");
  // Non-blocking, so that opening does not wait for a writer; Linux reports
  // no hang-up before the first writer has come and gone.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

FifoReader::~FifoReader() {
  ::close(fd_);
}

std::string FifoReader::ReadAll(int seconds) {
  std::string text;
  char buffer[4096];
  pollfd p{fd_, POLLIN, 0};
  // Each wait may last the full timeout; a poll that times out ends the loop with what was read so
  // far.
  while (::poll(&p, 1, seconds * 1000) > 0) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;
    }
  }
  return text;
}

void WriteScript(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  // The owner gets read, write and execute; group and others get execute only.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // Read in one piece: a character iterator takes seconds for a program.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes;
  if (!in) return bytes;
  // The file was opened at its end, so the position is the size; gcount then trims to what was
  // actually read.
  bytes.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  // Files of /proc report no size: read them to their end.
  if (bytes.empty()) {
    // Clears the stream's state before the character-by-character read.
    in.clear();
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  return bytes;
}

}  // namespace vx::test
