#include "host/file_version.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/elf_version.h"
#include "host/paths.h"
#include "host/pe_version.h"

namespace vx {

namespace {

int Compare(uint32_t a, uint32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A file mapped read-only for the readers; empty when it cannot be mapped.
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const uint8_t*>(p);
        size_ = static_cast<size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

VersionRecord VersionRecord::FromText(std::string_view text) {
  uint32_t parts[4] = {0, 0, 0, 0};
  for (uint32_t& part : parts) {
    const size_t dot = text.find('.');
    auto value = ParseUInt64(text.substr(0, dot));
    part =
        value && *value <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(*value) : 0;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}

std::string VersionRecord::ToText() const {
  return fmt::format("{}.{}.{}.{}", Major, Minor, Release, Build);
}

int Compare4(const VersionRecord& a, const VersionRecord& b) {
  if (int c = Compare(a.Build, b.Build)) return c;
  if (int c = Compare(a.Major, b.Major)) return c;
  if (int c = Compare(a.Minor, b.Minor)) return c;
  return Compare(a.Release, b.Release);
}

int Compare2(const VersionRecord& a, const VersionRecord& b) {
  if (int c = Compare(a.Major, b.Major)) return c;
  return Compare(a.Minor, b.Minor);
}

VersionRecord VersionFromBytes(std::span<const uint8_t> bytes) {
  std::optional<VersionRecord> version;
  if (LooksLikePe(bytes)) {
    version = ReadPeVersion(bytes);
  } else if (LooksLikeElf(bytes)) {
    version = ReadElfVersion(bytes);
  }
  return version.value_or(VersionRecord{});
}

VersionRecord FileVersion(std::string_view path) {
  const MappedFile file(ToHostPath(path));
  return VersionFromBytes(file.Bytes());
}

}  // namespace vx
