#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace vx {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Flushes the folder, so the rename itself survives a power loss.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The most links followed before a chain counts as a loop, as the kernel
// counts them.
constexpr int kMaxLinks = 40;

// Waits for an exclusive lock on `fd`; answers `fd`, or -1 (closing it)
// when it cannot be locked.
int LockExclusively(int fd) {
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd);
    return -1;
  }
  return fd;
}

// A hidden name beside `path`, so a rename stays in one file system.
std::string HiddenName(const std::filesystem::path& path, std::string_view suffix) {
  return (path.parent_path() / ("." + path.filename().string() + "." + std::string(suffix)))
      .string();
}

// An unnamed file in `folder` (O_TMPFILE): it gets a name only once it is
// complete, so a process killed while writing it leaves nothing behind.
// -1 where the file system has no unnamed files, or /proc, through which the
// file is named, is missing.
int OpenUnnamed(const std::filesystem::path& folder) {
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  if (!procFds) return -1;
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Names the complete unnamed file `fd` as `path`: directly when nothing has
// that name, else under a hidden name beside it that is renamed over it.
bool Publish(int fd, const std::filesystem::path& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const auto linkAs = [&](const std::string& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (linkAs(path.string())) return true;
  if (errno != EEXIST) return false;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        HiddenName(path, std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (!linkAs(temp)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(temp.c_str(), path.c_str()) == 0) return true;
    const int failure = errno;
    ::unlink(temp.c_str());
    errno = failure;
    return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  fs::path target = path;
  for (int i = 0; i <= kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) return {};
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return {};
}

bool WriteFileAtomically(const std::filesystem::path& link, std::string_view bytes,
                         std::optional<mode_t> mode, TXDurability durability) {
  return ReplaceFileAtomically(
      link, [bytes](int fd) { return WriteAll(fd, bytes); }, mode, nullptr, durability);
}

bool ReplaceFileAtomically(const std::filesystem::path& link, const TXFileFiller& fill,
                           std::optional<mode_t> mode, const timespec* times,
                           TXDurability durability) {
  const bool now = durability == TXDurability::Now;
  const std::filesystem::path path = WriteTarget(link);
  if (path.empty()) {
    errno = ELOOP;
    return false;
  }
  if (!mode) {
    struct stat st {};
    mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  }
  int fd = OpenUnnamed(path.parent_path());
  // A named temporary where the file system has no unnamed files.
  std::string temp;
  if (fd < 0) {
    temp = HiddenName(path, "XXXXXX");
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
  }
  bool ok = fill(fd) && ::fchmod(fd, *mode) == 0 &&
            (times == nullptr || ::futimens(fd, times) == 0) && (!now || ::fsync(fd) == 0) &&
            (!temp.empty() || Publish(fd, path));
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && !temp.empty() && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    if (!temp.empty()) ::unlink(temp.c_str());
    errno = failure;
    return false;
  }
  if (now) SyncFolder(path.parent_path());
  return true;
}

bool FlushFileSystem(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  const int failure = errno;
  ::close(fd);
  errno = failure;
  return ok;
}

TXFileUpdateLock::TXFileUpdateLock(const std::filesystem::path& path) {
  const std::filesystem::path target = WriteTarget(path);
  if (target.empty()) return;
  const std::filesystem::path lock =
      target.parent_path() / ("." + target.filename().string() + ".lock");
  fd_ = LockExclusively(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
}

TXFileUpdateLock::~TXFileUpdateLock() {
  if (fd_ >= 0) ::close(fd_);
}

TXFolderUpdateLock::TXFolderUpdateLock(const std::filesystem::path& folder)
    : fd_(LockExclusively(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {}

TXFolderUpdateLock::~TXFolderUpdateLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
