/*
 * Wraps another file layer and fails chosen calls before they reach it. Every operation first
 * passes Count, which numbers it and may fail it with EIO. Calls that change or open an entry then
 * pass Refuses, and writes and copies also pass TakeRoom. Each failure is recorded through
 * SetFileFailure. The fault settings and the call counter are guarded by lock_, so a test can
 * change them while other threads use the layer.
 */
#include "host/fault_file_layer.h"

#include <cerrno>
#include <system_error>

#include <fmt/core.h>

#include "host/paths.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// The host path to compare, without a trailing separator; empty when the
// path is refused (the wrapped layer then reports that).
fs::path Normal(std::string_view path) {
  try {
    fs::path p = HostPathFromScript(path).lexically_normal();
    // Drops a trailing separator: "/a/b/" normalizes to a path with an empty filename, so its
    // parent "/a/b" is what gets compared.
    return p.has_filename() ? p : p.parent_path();
  } catch (const EScriptPathError&) {
    return {};
  }
}

bool IsBelow(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  // Empty means no relative path exists, "." means the folder itself, and a leading ".." means
  // outside: /a/b/c is below /a/b, while /a/b itself and /a/bc are not.
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

void Fail(int code, std::string_view path, std::string_view why) {
  SetFileFailure(code,
                 fmt::format("{}: {} ({})", path, std::generic_category().message(code), why));
}

}  // namespace

void TXFaultInjectingFileLayer::FailWritesAfter(uint64_t bytes) {
  std::lock_guard guard(lock_);
  room_ = bytes;
}

void TXFaultInjectingFileLayer::AddReadOnlyFolder(std::string_view folder) {
  std::lock_guard guard(lock_);
  readOnlyFolders_.push_back(Normal(folder));
}

void TXFaultInjectingFileLayer::AddFileInUse(std::string_view path) {
  std::lock_guard guard(lock_);
  filesInUse_.push_back(Normal(path));
}

void TXFaultInjectingFileLayer::FailCall(uint64_t n) {
  std::lock_guard guard(lock_);
  // n counts from the current total: after 5 calls, FailCall(1) fails call 6; 0 turns the failure
  // off.
  failingCall_ = n == 0 ? 0 : calls_ + n;
}

uint64_t TXFaultInjectingFileLayer::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

bool TXFaultInjectingFileLayer::Count(std::string_view path) {
  std::lock_guard guard(lock_);
  // Every call is counted before any other check, including calls that Refuses or TakeRoom fail
  // afterwards.
  if (++calls_ != failingCall_) return true;
  Fail(EIO, path, fmt::format("call {} fails", calls_));
  return false;
}

bool TXFaultInjectingFileLayer::Refuses(std::string_view path, bool changes, bool opens) {
  const fs::path p = Normal(path);
  if (p.empty()) return false;
  std::lock_guard guard(lock_);
  // A file in use is checked before read-only folders, so a path matching both reports EBUSY.
  if (opens) {
    for (const fs::path& file : filesInUse_) {
      if (p == file) {
        Fail(EBUSY, path, "in use by another program");
        return true;
      }
    }
  }
  if (changes) {
    for (const fs::path& folder : readOnlyFolders_) {
      if (IsBelow(p, folder)) {
        Fail(EACCES, path, "read-only folder");
        return true;
      }
    }
  }
  return false;
}

bool TXFaultInjectingFileLayer::TakeRoom(uint64_t bytes, std::string_view path) {
  std::lock_guard guard(lock_);
  if (!room_) return true;
  // An overflowing write sets the room to 0, so every later write of one byte or more fails too; a
  // zero-byte write still fits.
  if (bytes > *room_) {
    room_ = 0;
    Fail(ENOSPC, path, "the disk is full");
    return false;
  }
  *room_ -= bytes;
  return true;
}

bool TXFaultInjectingFileLayer::CreateFolders(std::string_view folder) {
  if (!Count(folder)) return false;
  // A folder that is there already changes nothing.
  if (!inner_.IsFolder(folder) && Refuses(folder, true, false)) return false;
  return inner_.CreateFolders(folder);
}

bool TXFaultInjectingFileLayer::RemoveFolder(std::string_view folder) {
  return Count(folder) && !Refuses(folder, true, false) && inner_.RemoveFolder(folder);
}

std::vector<std::string> TXFaultInjectingFileLayer::SubFolders(std::string_view folder) {
  if (!Count(folder)) return {};
  return inner_.SubFolders(folder);
}

std::vector<std::string> TXFaultInjectingFileLayer::FindFiles(std::string_view folder,
                                                              std::string_view masks) {
  if (!Count(folder)) return {};
  return inner_.FindFiles(folder, masks);
}

bool TXFaultInjectingFileLayer::WriteFile(std::string_view path, std::string_view bytes) {
  return Count(path) && !Refuses(path, true, true) && TakeRoom(bytes.size(), path) &&
         inner_.WriteFile(path, bytes);
}

bool TXFaultInjectingFileLayer::CopyFile(std::string_view source, std::string_view target) {
  // One call is counted, keyed to the target; the source is refused only when in use, the target
  // also when below a read-only folder.
  if (!Count(target) || Refuses(source, false, true) || Refuses(target, true, true)) return false;
  std::error_code ec;
  const fs::path from = Normal(source);
  // The room taken is the source's current size on the host; when that size cannot be read, the
  // copy takes no room.
  const uint64_t size = from.empty() ? 0 : fs::file_size(from, ec);
  return TakeRoom(ec ? 0 : size, target) && inner_.CopyFile(source, target);
}

bool TXFaultInjectingFileLayer::MoveFile(std::string_view source, std::string_view target,
                                         bool replace) {
  // Both ends of a move change, so either one being in use or below a read-only folder refuses it.
  return Count(target) && !Refuses(source, true, true) && !Refuses(target, true, true) &&
         inner_.MoveFile(source, target, replace);
}

bool TXFaultInjectingFileLayer::DeleteFile(std::string_view path) {
  return Count(path) && !Refuses(path, true, true) && inner_.DeleteFile(path);
}

bool TXFaultInjectingFileLayer::Exists(std::string_view path) {
  return Count(path) && inner_.Exists(path);
}

bool TXFaultInjectingFileLayer::IsFolder(std::string_view path) {
  return Count(path) && inner_.IsFolder(path);
}

bool TXFaultInjectingFileLayer::IsReadOnly(std::string_view path) {
  return Count(path) && inner_.IsReadOnly(path);
}

bool TXFaultInjectingFileLayer::SetReadOnly(std::string_view path, bool readOnly) {
  // Changing the mode counts as a change but not an open, so a file in use can still have its
  // read-only state set.
  return Count(path) && !Refuses(path, true, false) && inner_.SetReadOnly(path, readOnly);
}

std::optional<double> TXFaultInjectingFileLayer::LastWriteTime(std::string_view path) {
  if (!Count(path)) return std::nullopt;
  return inner_.LastWriteTime(path);
}

bool TXFaultInjectingFileLayer::SetLastWriteTime(std::string_view path, double localDateTime) {
  return Count(path) && !Refuses(path, true, true) && inner_.SetLastWriteTime(path, localDateTime);
}

VersionRecord TXFaultInjectingFileLayer::Version(std::string_view path) {
  if (!Count(path)) return {};
  return inner_.Version(path);
}

}  // namespace vx
