// Named mutexes between processes: a lock file per name under the run-time
// folder, held with flock by the owning process for as long as it holds the
// mutex. The lock goes with the process, however it ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace vx {

// The lock file that stands for the mutex `name` (case-sensitive; any
// character outside letters, digits, ".", "-" and "_" is written as %XX).
std::filesystem::path NamedMutexPath(std::string_view name);

// True at the first non-empty line of `lines` that names a mutex some
// process holds.
bool IsAnyMutexPresent(std::string_view lines);

class TNxNamedMutex {
 public:
  // Takes the mutex when no other holder has it; Held() tells.
  explicit TNxNamedMutex(std::string_view name);
  ~TNxNamedMutex();
  TNxNamedMutex(const TNxNamedMutex&) = delete;
  TNxNamedMutex& operator=(const TNxNamedMutex&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vx
