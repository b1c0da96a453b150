/*
 * Maps a mutex name to a lock-file path by percent-escaping it, then uses flock on that file. The
 * constructor creates the folder and the file and takes an exclusive lock without waiting, keeping
 * the descriptor in fd_ for as long as the object lives. IsAnyMutexPresent opens each named file
 * and probes it with a shared lock instead.
 */
#include "host/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/string_list.h"
#include "host/host_system.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

bool IsPlainNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// Whether a process holds the lock of `path`. A probe takes a shared lock
// without waiting: it fails only while an owner holds the exclusive one.
bool IsHeld(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that is missing or cannot be opened counts as not held.
  if (fd < 0) return false;
  // A probe that succeeds has its shared lock released by close; any failure other than
  // EWOULDBLOCK counts as not held.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

fs::path NamedMutexPath(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : name) {
    if (IsPlainNameChar(c)) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      // The high and low nibble each index kHex: a space (0x20) becomes %20.
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  return CurrentHostLocations().RunTime / "velmora-mutex" / (file + ".lock");
}

bool IsAnyMutexPresent(std::string_view lines) {
  TStringList list;
  list.SetText(lines);
  for (const std::string& line : list.Lines()) {
    if (!line.empty() && IsHeld(NamedMutexPath(line))) return true;
  }
  return false;
}

TNxNamedMutex::TNxNamedMutex(std::string_view name) {
  const fs::path path = NamedMutexPath(name);
  std::error_code ec;
  // The error is ignored: if the folder cannot be made, open fails and the mutex stays unheld.
  fs::create_directories(path.parent_path(), ec);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Non-blocking: while another holder has the lock, the constructor returns at once and fd_ stays
  // -1.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TNxNamedMutex::~TNxNamedMutex() {
  // Closing the descriptor releases the flock. The file stays on disk, so a later probe opens it
  // and finds it unlocked.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
