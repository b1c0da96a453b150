// Small executables built in memory for the file-version tests and the
// fuzz seeds: a PE image with one ".rsrc" section holding a version
// resource, and ELF headers without sections.
#pragma once

#include <cstdint>
#include <string>

namespace vx::test {

struct PeFixture {
  bool Is64 = false;
  bool WithVersion = true;
  uint32_t VersionMS = 0;      // high word Major, low word Minor
  uint32_t VersionLS = 0;      // high word Release, low word Build
  uint16_t ExtraSections = 0;  // empty sections before ".rsrc"; they move the resources
};

// Offsets inside the image (without extra sections) the tests damage on
// purpose.
inline constexpr size_t kPeHeaderOffset = 0x40;                          // "PE\0\0"
inline constexpr size_t kPeResourceOffset = 0x200;                       // the resource directory
inline constexpr size_t kPeFirstEntryTarget = kPeResourceOffset + 0x14;  // root entry's offset
inline constexpr size_t kPeDataEntry = kPeResourceOffset + 0x48;         // data entry: RVA, size

std::string BuildPe(const PeFixture& fixture);

// An ELF header (64- or 32-bit, either byte order) without sections,
// followed by some payload.
std::string BuildElf(bool is64, bool bigEndian);

}  // namespace vx::test
