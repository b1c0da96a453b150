/*
 * Replaces the running program with a new image and starts it again. Restart moves the current
 * file to a free backup name beside it and writes the new bytes at the old path, or at a fresh
 * temporary file when the move fails. It then launches the new file with arguments carrying the
 * mode, the lgId and the backup's path. When writing or launching fails, the new file is removed
 * and the backup renamed back before the error is recorded. RemoveRestartBackup takes a path in
 * the form written after -d, strips its quotes and deletes that file after a short pause.
 */
#include "host/restart.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/error.h"
#include "host/host_system.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/shell.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

constexpr auto kRestartDelay = std::chrono::milliseconds(100);
// One attempt plus up to 100 retries kRestartDelay apart, so DeleteWithRetries gives up silently
// after about ten seconds.
constexpr int kDeleteAttempts = 101;

// The ELF machine of the architecture this program was built for.
#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kHostMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kHostMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kHostMachine = EM_RISCV;
#else
#error "the ELF machine of this architecture is not known"
#endif

bool Exists(const fs::path& path) {
  std::error_code ec;
  // symlink_status makes a dangling link count as present, so the link is removed rather than
  // followed.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Clears the write protection and deletes; answers whether the file is gone.
bool ForceDelete(const fs::path& path) {
  std::error_code ec;
  // Errors from both steps are ignored; only the final existence check decides the answer.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove(path, ec);
  return !Exists(path);
}

void DeleteWithRetries(const fs::path& path) {
  for (int attempt = 1; Exists(path); ++attempt) {
    if (ForceDelete(path) || attempt == kDeleteAttempts) return;
    std::this_thread::sleep_for(kRestartDelay);
  }
}

// A new, unique file "tmp<unique><ext>" in the temporary folder, opened for
// writing; -1 when none can be made.
int CreateTempProgram(const fs::path& program, fs::path& path) {
  // `program` may be `path` itself: take what is needed before writing it.
  const std::string ext = program.extension().string();
  const fs::path folder = CurrentHostLocations().Temp;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string pattern = (folder / ("tmpXXXXXX" + ext)).string();
  // mkstemps keeps the last ext.size() characters as a fixed suffix, replaces the six X's and
  // creates the file with mode 0600; path changes only on success.
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(ext.size()));
  if (fd >= 0) path = pattern;
  return fd;
}

// Writes the new program to `path` (through `fd` when it is already open)
// and makes it executable for whoever may run this one. Answers 0 or the
// errno of the failure.
int WriteProgram(int fd, const fs::path& path, std::span<const std::byte> bytes) {
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return errno;
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      error = n == 0 ? EIO : errno;
    }
  }
  // Also gives the temporary file, created 0600, its execute bits.
  if (error == 0 && ::fchmod(fd, 0755) != 0) error = errno;
  // The descriptor is closed in every case; a close error is reported only when nothing failed
  // earlier.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

bool IsProgramImageForHost(std::span<const std::byte> image) {
  if (image.size() < sizeof(ElfW(Ehdr)) || image.size() > kMaxProgramImageSize) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
  // A script passes on its first three bytes, though it must still meet the size limits above.
  if (bytes[0] == '#' && bytes[1] == '!' && bytes[2] == '/') return true;
  ElfW(Ehdr) header;
  std::memcpy(&header, bytes, sizeof header);
  const unsigned char hostData =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  // Accepts only ELF images whose class, byte order and machine match this build and whose type is
  // an executable or a shared object, which includes position-independent executables.
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
         header.e_ident[EI_DATA] == hostData && header.e_machine == kHostMachine &&
         (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

fs::path RestartBackupName(const fs::path& program) {
  const fs::path folder = program.parent_path();
  const std::string stem = program.stem().string() + "_bkp";
  const std::string ext = program.extension().string();
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path name = folder / (stem + ext);
  // For /opt/setup.bin this tries /opt/setup_bkp.bin, then setup_bkp1.bin, setup_bkp2.bin and so
  // on until a name is free.
  for (int n = 1; Exists(name); ++n) name = folder / (stem + std::to_string(n) + ext);
  return name;
}

std::string RestartArguments(bool typical, int lgId, const fs::path& backup) {
  // With typical set, lgId 9 and backup /tmp/a_bkp, this gives: -mode:t -lg:9 -d:"/tmp/a_bkp".
  std::string args = std::string("-mode:") + (typical ? "t" : "a") + " -lg:" + std::to_string(lgId);
  if (!backup.empty()) args += " -d:\"" + backup.string() + "\"";
  return args;
}

void Restart(std::span<const std::byte> program, const TNxRestartRequest& request) {
  fs::path path = request.ProgramPath.empty() ? RunningProgramPath() : request.ProgramPath;
  fs::path backup = RestartBackupName(path);
  DeleteWithRetries(backup);
  std::error_code ec;
  fs::rename(path, backup, ec);
  int fd = -1;
  // When the rename fails, the old path still holds the running program, so there is no backup and
  // the new program goes to a temporary file instead.
  if (ec) {
    backup.clear();
    fd = CreateTempProgram(path, path);
    if (fd < 0) RecordError(kErrWriteFile, errno, path.string(), true);
  }
  std::this_thread::sleep_for(kRestartDelay);
  const int writeError = WriteProgram(fd, path, program);
  std::string arguments = RestartArguments(request.Typical, request.CurrentLgID, backup);
  if (!request.ExtraArguments.empty()) arguments += " " + request.ExtraArguments;
  const bool started = writeError == 0 && ShellExecuteByIndex(0, path.string(), {}, arguments);
  if (!started) {
    // Put the running program back, so that a failed restart loses nothing.
    std::error_code ignored;
    fs::remove(path, ignored);
    if (!backup.empty()) fs::rename(backup, path, ignored);
    RecordError(writeError != 0 ? kErrWriteFile : kErrFileOpen, writeError, path.string(), true);
  }
  // Terminate runs whether or not the new program started.
  if (request.Terminate) request.Terminate();
}

void RemoveRestartBackup(std::string_view path) {
  std::string text(path);
  // Removes one pair of surrounding quotes, as RestartArguments writes them.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  if (text.empty()) return;
  std::this_thread::sleep_for(kRestartDelay);
  const fs::path file = ToHostPath(text);
  if (Exists(file)) ForceDelete(file);
}

}  // namespace vx
