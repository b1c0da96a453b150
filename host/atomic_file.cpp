#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // A hidden name beside the target, so the rename stays in one file system.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fill(fd) && ::fchmod(fd, *mode) == 0 &&
            (times == nullptr || ::futimens(fd, times) == 0) && (!now || ::fsync(fd) == 0);
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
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
