// Shared helpers of the host tests: a sandbox root per test and child
// processes whose standard input and output the test holds.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

// A fresh temporary folder that VELMORA_ROOT points to for the sandbox's
// lifetime; removed afterwards, write-protected folders included.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  const std::filesystem::path& Root() const { return root_; }
  // A path below the root as a script writes it, with "\" between names.
  std::string ScriptPath(std::string_view relative) const;
  // The same path on the host: `relative` may use "\" or "/".
  std::filesystem::path HostPath(std::string_view relative) const;
  // Writes `bytes` to the file at `relative`, creating its folders.
  void Put(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const;

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

// A started process with pipes to its standard input and output.
struct Child {
  pid_t Pid = -1;
  int In = -1;   // write end of its standard input
  int Out = -1;  // read end of its standard output
};

Child StartChild(const std::vector<std::string>& argv);
// One line without its line break; empty at the end of the output.
std::string ReadLine(int fd);
// Everything until every writer has closed the pipe.
std::string ReadToEnd(int fd);
// Closes the pipes and answers the exit status (-1 when it did not exit).
int FinishChild(Child& child);

// Waits up to `seconds` for a writer of the FIFO at `path` (made here) to
// write and close it; answers what was written.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path);
  ~FifoReader();
  std::string ReadAll(int seconds = 30);

 private:
  int fd_ = -1;
};

// Writes `text` as an executable file.
void WriteScript(const std::filesystem::path& path, const std::string& text);

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace vx::test
