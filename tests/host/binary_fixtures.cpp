/*
 * Writes minimal executables byte by byte into strings for the tests. Put and PutText pad the
 * buffer with zeros up to the field they write, so fields can be set in any order. BuildPe links
 * the DOS header's pointer to the PE headers, then any empty extra sections, then a ".rsrc"
 * section whose resource tree ends either at an icon-group type or at a version block carrying the
 * fixture's versions. BuildElf writes only a header and a payload.
 */
#include "binary_fixtures.h"

#include <algorithm>
#include <string_view>

namespace vx::test {

namespace {

// Writes the low size bytes of v, least significant first unless bigEndian reverses their places:
// 0x0102 with size 2 gives bytes 02 01, or 01 02 big-endian.
void Put(std::string& b, size_t at, uint64_t v, size_t size, bool bigEndian = false) {
  if (b.size() < at + size) b.resize(at + size, '\0');
  for (size_t i = 0; i < size; ++i)
    b[at + (bigEndian ? size - 1 - i : i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutText(std::string& b, size_t at, std::string_view text) {
  if (b.size() < at + text.size()) b.resize(at + text.size(), '\0');
  b.replace(at, text.size(), text);
}

}  // namespace

std::string BuildPe(const PeFixture& f) {
  constexpr uint32_t kSectionRva = 0x1000;
  std::string b(0x200, '\0');
  PutText(b, 0, "MZ");
  Put(b, 0x3C, kPeHeaderOffset, 4);
  PutText(b, kPeHeaderOffset, std::string_view("PE\0\0", 4));
  const size_t coff = kPeHeaderOffset + 4;
  const uint16_t optionalSize = f.Is64 ? 240 : 224;
  Put(b, coff, f.Is64 ? 0x8664 : 0x14C, 2);
  Put(b, coff + 2, 1 + f.ExtraSections, 2);
  Put(b, coff + 16, optionalSize, 2);
  const size_t optional = coff + 20;
  Put(b, optional, f.Is64 ? 0x20B : 0x10B, 2);
  const size_t dirs = optional + (f.Is64 ? 112 : 96);
  Put(b, dirs - 4, 16, 4);            // NumberOfRvaAndSizes
  Put(b, dirs + 16, kSectionRva, 4);  // resource directory
  Put(b, dirs + 20, 0x100, 4);
  size_t section = optional + optionalSize;
  for (uint16_t i = 0; i < f.ExtraSections; ++i, section += 40) {
    PutText(b, section, ".empty");
    Put(b, section + 8, 0x10, 4);                    // VirtualSize
    Put(b, section + 12, 0x100000 + 0x1000 * i, 4);  // VirtualAddress, above ".rsrc"
  }
  // The resources follow the section table, at 0x200 when it is short.
  const size_t r = std::max<size_t>(kPeResourceOffset, (section + 40 + 0xFF) & ~size_t{0xFF});
  // The .rsrc header follows any extra sections, and r is the end of that header rounded up to
  // 0x100 but never below kPeResourceOffset: ten extra 32-bit sections put the header at 0x2C8 and
  // r at 0x300.
  PutText(b, section, ".rsrc");
  Put(b, section + 8, 0x100, 4);         // VirtualSize
  Put(b, section + 12, kSectionRva, 4);  // VirtualAddress
  Put(b, section + 16, 0x100, 4);        // SizeOfRawData
  Put(b, section + 20, r, 4);            // PointerToRawData

  b.resize(r + 0x100, '\0');
  if (!f.WithVersion) {
    // A resource directory holding only an icon group (type 14).
    Put(b, r + 14, 1, 2);
    Put(b, r + 16, 14, 4);
    Put(b, r + 20, 0x80000000 | 0x18, 4);
    return b;
  }
  Put(b, r + 14, 1, 2);  // type level: one id entry, 16
  Put(b, r + 16, 16, 4);
  Put(b, r + 20, 0x80000000 | 0x18, 4);
  Put(b, r + 0x18 + 14, 1, 2);  // name level: id 1
  Put(b, r + 0x18 + 16, 1, 4);
  Put(b, r + 0x18 + 20, 0x80000000 | 0x30, 4);
  Put(b, r + 0x30 + 14, 1, 2);  // language level: 0x409, a data entry
  Put(b, r + 0x30 + 16, 0x409, 4);
  // Without the high bit, 0x48 points at a data entry, not a subdirectory.
  Put(b, r + 0x30 + 20, 0x48, 4);
  const size_t block = r + 0x58;
  const uint16_t length = 40 + 52;
  // An RVA: the section's virtual address plus the block's 0x58 offset inside the section.
  Put(b, r + 0x48, kSectionRva + 0x58, 4);  // the data entry
  Put(b, r + 0x4C, length, 4);
  Put(b, block, length, 2);
  Put(b, block + 2, 52, 2);
  const std::u16string_view key = u"VS_VERSION_INFO";
  for (size_t i = 0; i < key.size(); ++i) Put(b, block + 6 + 2 * i, key[i], 2);
  Put(b, block + 40, 0xFEEF04BD, 4);
  Put(b, block + 44, 0x10000, 4);
  Put(b, block + 48, f.VersionMS, 4);
  Put(b, block + 52, f.VersionLS, 4);
  Put(b, block + 56, f.VersionMS, 4);  // product version
  Put(b, block + 60, f.VersionLS, 4);
  return b;
}

std::string BuildElf(bool is64, bool bigEndian) {
  std::string b(is64 ? 64 : 52, '\0');
  PutText(b, 0,
          "\x7F"
          "ELF");
  b[4] = is64 ? 2 : 1;
  b[5] = bigEndian ? 2 : 1;
  b[6] = 1;
  Put(b, 16, 2, 2, bigEndian);  // ET_EXEC
  Put(b, 18, is64 ? 62 : 3, 2, bigEndian);
  Put(b, is64 ? 0x34 : 0x28, is64 ? 64 : 52, 2, bigEndian);  // e_ehsize
  b += "payload";
  return b;
}

}  // namespace vx::test
