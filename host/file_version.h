// Version numbers of files: `VersionRecord` with its text form and order,
// and the version a file carries: the fixed file-version information of a
// PE file's version resource, or the version note of an ELF file
// (docs/formats.md). Anything else, and any damaged file, has 0.0.0.0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace vx {

struct VersionRecord {
  uint32_t Major = 0, Minor = 0, Release = 0, Build = 0;

  // Split at "."; parts 1 to 4 read as decimal numbers; a missing or
  // non-numeric part is 0 ("2.1" is 2.1.0.0).
  static VersionRecord FromText(std::string_view text);
  // The four parts joined by ".".
  std::string ToText() const;
  bool IsZero() const { return Major == 0 && Minor == 0 && Release == 0 && Build == 0; }
  bool operator==(const VersionRecord&) const = default;
};

// <0, 0, >0: Build first, then Major, Minor, Release (unsigned).
int Compare4(const VersionRecord& a, const VersionRecord& b);
// <0, 0, >0: Major, then Minor.
int Compare2(const VersionRecord& a, const VersionRecord& b);

// The version of a file's content (PE or ELF); 0.0.0.0 for anything else.
VersionRecord VersionFromBytes(std::span<const uint8_t> bytes);
// The version of the file at the script path `path` (HostPathFromScript);
// 0.0.0.0 when it carries none. Only a regular file is read, piece by piece
// (a file truncated meanwhile reads as damaged). When the path is refused,
// or names nothing, a folder, or anything but a regular file, `ec` tells why
// and the answer is 0.0.0.0.
VersionRecord FileVersion(std::string_view path, std::error_code& ec);
// The same, for callers to whom an unreadable file is a file without a
// version.
VersionRecord FileVersion(std::string_view path);

}  // namespace vx
