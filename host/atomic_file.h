// Replacing a file's content so that a crash at any moment leaves either the
// old content or the new one: the bytes go to an unnamed file in the same
// folder (a hidden temporary file where the file system has none), are
// flushed to disk, and the file is named as the target, or renamed over it.
// A process killed while writing leaves no file behind. A writer of many
// files may defer the flush: naming a file only once it is complete already
// means a crashed process leaves no half-written file under the target's
// name, and one flush of the whole file system at the end makes them all
// durable for a fraction of a flush per file.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace vx {

// The file a write to `path` changes: when `path` is a symbolic link, the
// file it finally points to (which may not exist yet), else `path` itself.
// Empty when the links form a loop or run too deep.
std::filesystem::path WriteTarget(const std::filesystem::path& path);

// When a written file is on the disk: before the write returns (the file and
// its folder are flushed), or once the writer flushes the file system
// (FlushFileSystem).
enum class TXDurability : uint8_t { Now, Later };

// Writes `bytes` to `path`; through a symbolic link, the link's target is
// replaced and the link stays. The new file gets `mode` when given, else the
// mode of the file it replaces, else 0644. The folder must exist. Answers
// false (leaving the target as it was) when anything fails, with errno
// telling why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt,
                         TXDurability durability = TXDurability::Now);

// Writes the content into a file descriptor; answers false (errno set) when
// it fails.
using TXFileFiller = std::function<bool(int fd)>;

// WriteFileAtomically with the content written by `fill`; with `times`
// (access, then modification) the new file gets those times.
bool ReplaceFileAtomically(const std::filesystem::path& path, const TXFileFiller& fill,
                           std::optional<mode_t> mode, const timespec* times = nullptr,
                           TXDurability durability = TXDurability::Now);

// Flushes everything written to the file system that holds `path` (a file
// or folder on it). False, errno set, when it cannot.
bool FlushFileSystem(const std::filesystem::path& path);

// Serialises read-modify-write cycles on one file across threads and
// processes: while it lives it holds an exclusive lock (flock) on a lock
// file beside the write target of `path` (".<name>.lock", left in place,
// since removing it would let a waiting and a new writer lock different
// files). When the lock file cannot be made, nothing is held and the write
// itself reports the failure.
class TXFileUpdateLock {
 public:
  explicit TXFileUpdateLock(const std::filesystem::path& path);
  ~TXFileUpdateLock();
  TXFileUpdateLock(const TXFileUpdateLock&) = delete;
  TXFileUpdateLock& operator=(const TXFileUpdateLock&) = delete;

 private:
  int fd_ = -1;
};

// Serialises read-modify-write cycles on the files of one folder across
// threads and processes, leaving nothing behind: while it lives it holds an
// exclusive lock (flock) on the folder itself, so the folder can still be
// removed once it is empty, as a lock file in it would prevent. When the
// folder cannot be opened nothing is held, and the writes themselves
// report the failure.
class TXFolderUpdateLock {
 public:
  explicit TXFolderUpdateLock(const std::filesystem::path& folder);
  ~TXFolderUpdateLock();
  TXFolderUpdateLock(const TXFolderUpdateLock&) = delete;
  TXFolderUpdateLock& operator=(const TXFolderUpdateLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace vx
