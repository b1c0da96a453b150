/*
 * Implements the file layer on the host's POSIX file system, along with the process-wide choice of
 * which layer serves calls. Script paths are resolved through HostPathFromScript. Each failure is
 * recorded as an errno code and text in a per-thread TXFileFailure, which LastFileFailure and
 * LogFileFailure read. Writes and copies replace files atomically with deferred durability, and
 * Written remembers one folder per file system so that Flush can sync each of them later.
 * FindFiles matches names against wildcard masks separated by semicolons or line breaks,
 * case-folded with ICU.
 */
#include "host/file_layer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include <fmt/core.h>

#include "host/atomic_file.h"
#include "host/date_time.h"
#include "host/host_log.h"
#include "host/paths.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// Per thread, so a failure recorded on one thread never overwrites the one another thread is about
// to read.
thread_local TXFileFailure gFailure;

void Fail(int code, std::string_view path) {
  SetFileFailure(code, fmt::format("{}: {}", path, std::generic_category().message(code)));
}

// The host path of a script path; a refused one is recorded as the failure.
std::optional<fs::path> Resolve(std::string_view path) {
  try {
    return HostPathFromScript(path);
  } catch (const EScriptPathError& e) {
    SetFileFailure(EINVAL, e.what());
    return std::nullopt;
  }
}

// Answers `ok`; when it is false, records errno for `path`.
bool Check(bool ok, std::string_view path) {
  // errno is read here, so Check must follow the failing system call with nothing in between that
  // could change it.
  if (!ok) Fail(errno, path);
  return ok;
}

bool CopyContent(int from, int to) {
  // The kernel copies (or shares extents) when it can; otherwise, or across
  // file systems on older kernels, the bytes go through a buffer.
  for (;;) {
    // Null offsets make the kernel use and advance both descriptors' positions, so the buffered
    // loop resumes where a partial kernel copy stopped; each call asks for up to 1 GiB, and 0
    // means end of file.
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean the kernel cannot copy between these two files; any other error fails the
    // copy.
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return false;
  }
  std::vector<char> buffer(size_t{1} << 18);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // write may take fewer bytes than asked, so this repeats until the chunk is out; 0 written
    // counts as failure rather than looping forever.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Code points of a name, folded for comparison; a byte that is not valid
// UTF-8 stands for itself (offset into a range no character uses).
std::vector<UChar32> FoldedCodePoints(std::string_view text) {
  std::vector<UChar32> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // 0x110000 is one past the last code point, so each invalid byte maps to a value that no valid
    // character and no other invalid byte shares.
    out.push_back(c < 0 ? 0x110000 + s[start] : u_foldCase(c, U_FOLD_CASE_DEFAULT));
  }
  return out;
}

// Wildcard match with backtracking to the last "*": linear in practice,
// never worse than the product of the lengths.
bool Match(const std::vector<UChar32>& name, const std::vector<UChar32>& mask) {
  // starMask is the last '*' seen and starName the name position it absorbs up to; on a mismatch
  // the star takes one more code point and matching resumes after it.
  size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    // '?' takes exactly one code point; both sides are folded, so letters compare without case.
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      // For name "ab.c" and mask "*.c", the star first absorbs nothing; 'a' fails against '.', so
      // the star takes 'a', then 'b', and then ".c" matches.
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool MatchFolded(const std::vector<UChar32>& name, const std::vector<UChar32>& mask) {
  if (Match(name, mask)) return true;
  // "x.*" also matches "x": the name without any extension.
  const size_t n = mask.size();
  // Mask "*.*" fails on "Makefile" directly, but that name has no dot, so the trimmed mask "*"
  // matches it.
  return n >= 2 && mask[n - 2] == '.' && mask[n - 1] == '*' &&
         std::find(name.begin(), name.end(), '.') == name.end() &&
         Match(name, std::vector<UChar32>(mask.begin(), mask.end() - 2));
}

class TXHostFileLayer final : public IXFileLayer {
 public:
  bool CreateFolders(std::string_view folder) override {
    const auto path = Resolve(folder);
    if (!path) return false;
    std::error_code ec;
    fs::create_directories(*path, ec);
    if (ec) {
      Fail(ec.value(), folder);
      return false;
    }
    // A path that exists as something other than a folder is reported as ENOTDIR.
    if (!fs::is_directory(*path, ec)) {
      Fail(ENOTDIR, folder);
      return false;
    }
    return true;
  }

  bool RemoveFolder(std::string_view folder) override {
    const auto path = Resolve(folder);
    // rmdir removes only an empty folder; otherwise its errno is recorded.
    return path && Check(::rmdir(path->c_str()) == 0, folder);
  }

  std::vector<std::string> SubFolders(std::string_view folder) override {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const fs::directory_entry& entry) {
      std::error_code ec;
      // symlink_status does not follow links, so a link to a folder is not listed as a subfolder.
      if (entry.symlink_status(ec).type() == fs::file_type::directory)
        names.push_back(entry.path().filename().string());
    });
    // Sorted by bytes, not case-folded.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> FindFiles(std::string_view folder, std::string_view masks) override {
    std::vector<std::vector<UChar32>> folded;
    for (const std::string& mask : SplitFileMasks(masks)) {
      if (!mask.empty()) folded.push_back(FoldedCodePoints(mask));
    }
    std::vector<std::string> names;
    // With only empty masks, or none, no names are returned and the folder is not read.
    if (folded.empty()) return names;
    ForEachEntry(folder, [&](const fs::directory_entry& entry) {
      std::error_code ec;
      // is_regular_file follows symlinks, so a link to a file is listed; folders and special files
      // are not.
      if (!entry.is_regular_file(ec)) return;
      std::string name = entry.path().filename().string();
      const std::vector<UChar32> key = FoldedCodePoints(name);
      if (std::any_of(folded.begin(), folded.end(),
                      [&](const auto& mask) { return MatchFolded(key, mask); }))
        names.push_back(std::move(name));
    });
    std::sort(names.begin(), names.end());
    return names;
  }

  bool WriteFile(std::string_view path, std::string_view bytes) override {
    const auto file = Resolve(path);
    if (!file) return false;
    std::optional<mode_t> mode;
    struct stat st {};
    // Only a new file gets a mode: 0755 for ELF or #! content, else 0644; for an existing file it
    // stays nullopt.
    if (::stat(file->c_str(), &st) != 0) mode = IsProgramContent(bytes) ? 0755 : 0644;
    // TXDurability::Later defers syncing; Written records the folder so Flush can sync it.
    return Check(WriteFileAtomically(*file, bytes, mode, TXDurability::Later), path) &&
           Written(*file);
  }

  bool CopyFile(std::string_view source, std::string_view target) override {
    const auto from = Resolve(source);
    // The target is resolved only after the source succeeds, so the recorded failure names the
    // first bad path.
    const auto to = from ? Resolve(target) : std::nullopt;
    if (!to) return false;
    // Opened without waiting, so that a FIFO cannot hang the copy.
    const int fd = ::open(from->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Check(false, source);
    struct stat st {};
    bool ok = Check(::fstat(fd, &st) == 0, source);
    // Only regular files are copied; a folder reports EISDIR, any other type EINVAL.
    if (ok && !S_ISREG(st.st_mode)) {
      Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, source);
      ok = false;
    }
    if (ok) {
      // The copy keeps the source's access and modification times and all permission bits, setuid,
      // setgid and sticky included.
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ok = Check(ReplaceFileAtomically(
                     *to, [fd](int out) { return CopyContent(fd, out); }, st.st_mode & 07777, times,
                     TXDurability::Later),
                 target) &&
           Written(*to);
    }
    ::close(fd);
    return ok;
  }

  bool MoveFile(std::string_view source, std::string_view target, bool replace) override {
    const auto from = Resolve(source);
    const auto to = from ? Resolve(target) : std::nullopt;
    if (!to) return false;
    // With replace, rename overwrites an existing target.
    if (replace) return Check(::rename(from->c_str(), to->c_str()) == 0, target);
    if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0)
      return true;
    // EINVAL or ENOSYS means RENAME_NOREPLACE is not available here; any other error is a real
    // failure.
    if (errno != EINVAL && errno != ENOSYS) return Check(false, target);
    // A file system without the no-replace flag: check, then rename.
    struct stat st {};
    // lstat, so a dangling symlink at the target also counts as existing.
    if (::lstat(to->c_str(), &st) == 0) {
      Fail(EEXIST, target);
      return false;
    }
    return Check(::rename(from->c_str(), to->c_str()) == 0, target);
  }

  bool DeleteFile(std::string_view path) override {
    const auto file = Resolve(path);
    return file && Check(::unlink(file->c_str()) == 0, path);
  }

  bool Exists(std::string_view path) override {
    const auto file = Resolve(path);
    struct stat st {};
    // lstat: a dangling symlink exists; a missing path records ENOENT through Check.
    return file && Check(::lstat(file->c_str(), &st) == 0, path);
  }

  bool IsFolder(std::string_view path) override {
    const auto file = Resolve(path);
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return file && Check(::stat(file->c_str(), &st) == 0, path) && S_ISDIR(st.st_mode);
  }

  bool IsReadOnly(std::string_view path) override {
    const auto file = Resolve(path);
    struct stat st {};
    return file && Check(::stat(file->c_str(), &st) == 0, path) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  }

  bool SetReadOnly(std::string_view path, bool readOnly) override {
    const auto file = Resolve(path);
    struct stat st {};
    if (!file || !Check(::stat(file->c_str(), &st) == 0, path)) return false;
    // Read-only clears every write bit; writable adds back only the owner's: 0664 becomes 0444,
    // and 0444 becomes 0644.
    const mode_t mode = readOnly ? (st.st_mode & 07777 & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH})
                                 : ((st.st_mode & 07777) | S_IWUSR);
    return Check(::chmod(file->c_str(), mode) == 0, path);
  }

  std::optional<double> LastWriteTime(std::string_view path) override {
    const auto file = Resolve(path);
    struct stat st {};
    if (!file || !Check(::stat(file->c_str(), &st) == 0, path)) return std::nullopt;
    return EncodeDateTime(LocalDateTimeOf(st.st_mtim));
  }

  bool SetLastWriteTime(std::string_view path, double localDateTime) override {
    const auto file = Resolve(path);
    if (!file) return false;
    // The decoded time is cut to DosPrecision before conversion; a time MomentOf cannot represent
    // fails with EINVAL.
    const std::optional<timespec> moment = MomentOf(DosPrecision(DecodeDateTime(localDateTime)));
    if (!moment) {
      Fail(EINVAL, path);
      return false;
    }
    // UTIME_OMIT leaves the access time as it is; flag 0 follows symlinks.
    const timespec times[2] = {{0, UTIME_OMIT}, *moment};
    return Check(::utimensat(AT_FDCWD, file->c_str(), times, 0) == 0, path);
  }

  VersionRecord Version(std::string_view path) override {
    // Resolve only checks the path and records a refusal; FileVersion is given the script path
    // itself.
    if (!Resolve(path)) return {};
    std::error_code ec;
    const VersionRecord version = FileVersion(path, ec);
    if (ec) Fail(ec.value(), path);
    return version;
  }

  bool Flush() override {
    std::map<dev_t, fs::path> written;
    {
      const std::lock_guard lock(mutex_);
      // Swapping under the lock lets syncing run unlocked; files written meanwhile go into a fresh
      // map for the next Flush.
      written.swap(written_);
    }
    bool ok = true;
    for (const auto& [device, folder] : written) {
      // A failing file system does not stop the others from being flushed; the last failure is the
      // one recorded.
      if (!FlushFileSystem(folder)) ok = Check(false, folder.string());
    }
    return ok;
  }

 private:
  // Remembers the file system of a file just written, for Flush.
  bool Written(const fs::path& file) {
    const fs::path folder = file.parent_path();
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
      const std::lock_guard lock(mutex_);
      // try_emplace keeps the first folder seen on each device, so Flush syncs each device once.
      written_.try_emplace(st.st_dev, folder);
    }
    // Always true, so it can end an && chain after a successful write.
    return true;
  }

  template <class Visit>
  static void ForEachEntry(std::string_view folder, Visit&& visit) {
    const auto path = Resolve(folder);
    if (!path) return;
    std::error_code ec;
    // Iteration stops at the first error, which is recorded after the entries already visited.
    for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) visit(*it);
    if (ec) Fail(ec.value(), folder);
  }

  std::mutex mutex_;
  std::map<dev_t, fs::path> written_;  // a folder on each file system written to
};

TXHostFileLayer& Host() {
  // Created on first use and shared by all callers.
  static TXHostFileLayer layer;
  return layer;
}

std::atomic<IXFileLayer*> gLayer{nullptr};

}  // namespace

IXFileLayer& FileLayer() {
  IXFileLayer* layer = gLayer.load();
  // With no layer installed, the host layer serves calls.
  return layer != nullptr ? *layer : Host();
}

IXFileLayer* SetFileLayer(IXFileLayer* layer) {
  IXFileLayer* previous = gLayer.exchange(layer);
  // Returns the layer that was serving calls, the host one if none was set, so passing it back
  // restores the previous state; passing nullptr returns to the host default.
  return previous != nullptr ? previous : &Host();
}

IXFileLayer& HostFileLayer() {
  return Host();
}

const TXFileFailure& LastFileFailure() {
  return gFailure;
}

void SetFileFailure(int code, std::string text) {
  gFailure.Code = code;
  gFailure.Text = std::move(text);
}

bool LogFileFailure(std::string_view action) {
  HostLog(fmt::format("{} failed: {}", action, gFailure.Text));
  // Always false, so a caller can write return LogFileFailure(...).
  return false;
}

bool IsProgramContent(std::string_view bytes) {
  // ELF magic or a #! line marks content that gets an executable mode when written as a new file.
  return bytes.starts_with("\177ELF") || bytes.starts_with("#!");
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  return MatchFolded(FoldedCodePoints(name), FoldedCodePoints(mask));
}

std::vector<std::string> SplitFileMasks(std::string_view masks) {
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = 0; i < masks.size(); ++i) {
    const char c = masks[i];
    // ';', LF, CR and CRLF each end a piece; empty pieces between separators are kept but a
    // trailing empty one is dropped: "a;;b;" gives "a", "", "b".
    if (c == ';' || c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < masks.size() && masks[i + 1] == '\n') ++i;
      pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace vx
