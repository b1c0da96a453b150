#include "host/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/byte_reader.h"
#include "host/elf_version.h"
#include "host/paths.h"
#include "host/pe_version.h"

namespace vx {

namespace {

int Compare(uint32_t a, uint32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A regular file read piece by piece through a few cached pages. What the
// readers see is copied, so a file that changes or shrinks while it is read
// gives failed reads, never a fault; and nothing but a regular file is
// opened for reading (a FIFO would wait for a writer forever).
class FileSource final : public TXByteSource {
 public:
  // Leaves `ec` set when the file cannot be opened or is not a regular file; `size_` then stays 0,
  // and a descriptor that was opened is still closed by the destructor.
  explicit FileSource(const std::filesystem::path& path, std::error_code& ec) {
    // Non-blocking, so that opening a FIFO does not wait for its writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      ec.assign(errno, std::generic_category());
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      ec.assign(errno, std::generic_category());
    } else if (S_ISDIR(st.st_mode)) {
      ec = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(st.st_mode)) {
      ec = std::make_error_code(std::errc::invalid_argument);
    } else {
      size_ = static_cast<uint64_t>(st.st_size);
    }
  }
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t Size() const override { return size_; }

  // Copies across page boundaries: offset 4090 with count 10 takes 6 bytes from page 0 and 4 from
  // page 1. If the offset falls at or past the end of a page, as at the end of a file that shrank,
  // the whole read fails.
  bool Read(uint64_t offset, uint8_t* out, size_t count) const override {
    while (count > 0) {
      const Page* page = Load(offset / kPageSize);
      const uint64_t within = offset % kPageSize;
      if (page == nullptr || within >= page->Length) return false;
      const size_t n = std::min<uint64_t>(count, page->Length - within);
      std::memcpy(out, page->Bytes.data() + within, n);
      out += n;
      offset += n;
      count -= n;
    }
    return true;
  }

 private:
  static constexpr uint64_t kPageSize = 4096;
  struct Page {
    uint64_t Number = UINT64_MAX;
    size_t Length = 0;
    std::array<uint8_t, kPageSize> Bytes;
  };

  // The page, read now unless it is cached; the oldest cached page makes
  // room. nullptr when it cannot be read.
  const Page* Load(uint64_t number) const {
    for (const Page& page : pages_) {
      if (page.Number == number) return &page;
    }
    // Slots are reused round-robin over all 8, so the page replaced is the one loaded longest ago,
    // whether or not it was used since.
    Page& page = pages_[next_];
    next_ = (next_ + 1) % pages_.size();
    // Marked empty before reading, so that a failed read leaves no slot claiming the page.
    page.Number = UINT64_MAX;
    page.Length = 0;
    while (page.Length < kPageSize) {
      const ssize_t n = ::pread(fd_, page.Bytes.data() + page.Length, kPageSize - page.Length,
                                static_cast<off_t>(number * kPageSize + page.Length));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return nullptr;
      // End of file: the page keeps the bytes read so far, and Read accepts them up to that
      // length.
      if (n == 0) break;
      page.Length += static_cast<size_t>(n);
    }
    page.Number = number;
    return &page;
  }

  int fd_ = -1;
  uint64_t size_ = 0;
  mutable std::array<Page, 8> pages_;
  mutable size_t next_ = 0;
};

std::optional<VersionRecord> VersionOf(const TXByteReader& r) {
  // PE is tried first; a file that looks like neither has no version.
  if (LooksLikePe(r)) return ReadPeVersion(r);
  if (LooksLikeElf(r)) return ReadElfVersion(r);
  return std::nullopt;
}

}  // namespace

VersionRecord VersionRecord::FromText(std::string_view text) {
  uint32_t parts[4] = {0, 0, 0, 0};
  // Reads at most four parts and ignores any text after the fourth; a part that does not parse or
  // exceeds 2^32-1 becomes 0, and parts after the last dot stay 0.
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
  return VersionOf(TXByteReader(bytes)).value_or(VersionRecord{});
}

VersionRecord FileVersion(std::string_view path, std::error_code& ec) {
  // Cleared first, so that a reused error code reports only this call.
  ec.clear();
  std::filesystem::path file;
  try {
    file = HostPathFromScript(path);
  } catch (const EScriptPathError&) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  const FileSource source(file, ec);
  if (ec) return {};
  return VersionOf(TXByteReader(source)).value_or(VersionRecord{});
}

VersionRecord FileVersion(std::string_view path) {
  std::error_code ec;
  return FileVersion(path, ec);
}

}  // namespace vx
