/*
 * Wraps a POSIX file descriptor as a TStream. The constructor turns the fm* open mode into open(2)
 * flags, refuses directories and takes an advisory flock that matches the sharing mode. Read and
 * Write loop until the whole count moves, retrying on EINTR. Every system failure becomes a stream
 * exception whose message holds the path and strerror's text.
 */
#include "persist/file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vx {

namespace {

std::string Describe(const std::filesystem::path& path, const char* what, int code) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(code);
}

// fmCreate sets every bit of 0xFF00, so a mode that sets only some of those bits is not a create
// mode.
bool IsCreate(uint16_t mode) {
  return (mode & fmCreate) == fmCreate;
}

// Only the share nibble (0x00F0) picks the lock. For example, fmOpenRead | fmShareDenyWrite
// (0x0020) gets LOCK_SH, so several readers can hold the file while any exclusive holder keeps
// them out. Compat and deny-none take no lock.
int LockFor(uint16_t mode) {
  const uint16_t share = mode & 0x00F0;
  // Create is tested first because fmCreate's access nibble is 0, which would otherwise read as
  // fmOpenRead.
  const bool readOnly = !IsCreate(mode) && (mode & 0x000F) == fmOpenRead;
  switch (share) {
    case fmShareExclusive:
      return LOCK_EX;
    case fmShareDenyWrite:
      return readOnly ? LOCK_SH : LOCK_EX;
    case fmShareDenyRead:
      return LOCK_EX;
    default:
      return 0;
  }
}

}  // namespace

TFileStream::TFileStream(const std::filesystem::path& path, uint16_t mode) : path_(path) {
  int flags = O_CLOEXEC;
  if (IsCreate(mode)) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 0x000F) {
      case fmOpenWrite:
        flags |= O_WRONLY;
        break;
      case fmOpenReadWrite:
        flags |= O_RDWR;
        break;
      default:
        flags |= O_RDONLY;
        break;
    }
  }
  // The 0644 permission bits take effect only when O_CREAT makes a new file.
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) {
    const int code = errno;
    throw EFOpenError(
        Describe(path, IsCreate(mode) ? "Cannot create file" : "Cannot open file", code), code);
  }
  struct stat st {};
  // Opening a directory read-only can succeed on POSIX, so fstat rejects it here with EISDIR.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    throw EFOpenError(Describe(path, "Cannot open file", EISDIR), EISDIR);
  }
  // LOCK_NB makes a lock someone else holds fail at once instead of waiting. The descriptor is
  // closed by hand because the destructor does not run when the constructor throws.
  if (const int lock = LockFor(mode); lock != 0 && ::flock(fd_, lock | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd_);
    throw EFOpenError(Describe(path, "File is in use", code), code);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(Describe(path_, "Cannot read", errno));
    // A zero read is end of file, so fewer bytes than asked are returned there.
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EWriteError(Describe(path_, "Cannot write", errno));
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  const off_t pos = ::lseek(fd_, offset, whence);
  if (pos < 0) throw EStreamError(Describe(path_, "Cannot seek in", errno));
  return pos;
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, size) != 0) throw EWriteError(Describe(path_, "Cannot resize", errno));
  // ftruncate leaves the file offset where it was, so a position past the new end is pulled back
  // to the end.
  if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}

int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw EStreamError(Describe(path_, "Cannot stat", errno));
  return st.st_size;
}

void TFileStream::Flush() {
  if (::fsync(fd_) != 0) throw EWriteError(Describe(path_, "Cannot flush", errno));
}

}  // namespace vx
