#include "host/pe_version.h"

#include <algorithm>

#include "host/byte_reader.h"

namespace vx {

namespace {

// Offsets and constants of the PE image format used here.
constexpr uint64_t kDosPeOffset = 0x3C;  // e_lfanew
constexpr uint64_t kCoffSize = 20;       // COFF file header after "PE\0\0"
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint64_t kPe32DirCount = 92;  // NumberOfRvaAndSizes in the optional header
constexpr uint64_t kPe32PlusDirCount = 108;
constexpr uint32_t kResourceDirectory = 2;  // index of the resource data directory
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kMaxSections = 65535;       // the format's limit (a 16-bit count)
constexpr uint32_t kResourceTypeVersion = 16;  // RT_VERSION
constexpr uint32_t kSubdirectoryBit = 0x80000000;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint64_t kFixedInfoSize = 52;
constexpr std::u16string_view kVersionKey = u"VS_VERSION_INFO";

class PeImage {
 public:
  explicit PeImage(const TXByteReader& bytes) : r_(bytes) {}

  std::optional<VersionRecord> Version() {
    if (!ReadHeaders()) return std::nullopt;
    auto resource = RvaToOffset(resourceRva_);
    if (!resource) return std::nullopt;
    resourceBase_ = *resource;
    // Type 16, then the first name, then the first language: three levels,
    // so a directory entry that points back at its own directory cannot make
    // the walk loop.
    auto names = Entry(resourceBase_, kResourceTypeVersion, true);
    auto languages = names ? Entry(*names, std::nullopt, true) : std::nullopt;
    auto data = languages ? Entry(*languages, std::nullopt, false) : std::nullopt;
    if (!data) return std::nullopt;
    auto dataRva = r_.U32(*data);
    auto dataSize = r_.U32(*data + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    auto block = RvaToOffset(*dataRva);
    if (!block || !r_.Has(*block, *dataSize)) return std::nullopt;
    return FixedInfo(*block, *dataSize);
  }

 private:
  bool ReadHeaders() {
    if (!r_.Matches(0, "MZ")) return false;
    auto pe = r_.U32(kDosPeOffset);
    if (!pe || !r_.Matches(*pe, std::string_view("PE\0\0", 4))) return false;
    const uint64_t coff = *pe + 4;
    auto sections = r_.U16(coff + 2);
    auto optionalSize = r_.U16(coff + 16);
    if (!sections || !optionalSize || *sections > kMaxSections) return false;
    const uint64_t optional = coff + kCoffSize;
    auto magic = r_.U16(optional);
    if (!magic) return false;
    uint64_t dirCount = 0;
    if (*magic == kPe32Magic) {
      dirCount = optional + kPe32DirCount;
    } else if (*magic == kPe32PlusMagic) {
      dirCount = optional + kPe32PlusDirCount;
    } else {
      return false;
    }
    auto count = r_.U32(dirCount);
    const uint64_t dirs = dirCount + 4;
    const uint64_t resourceDir = dirs + 8 * kResourceDirectory;
    // The directory must lie inside the optional header it belongs to.
    if (!count || *count <= kResourceDirectory || resourceDir + 8 > optional + *optionalSize)
      return false;
    auto rva = r_.U32(resourceDir);
    if (!rva || *rva == 0) return false;
    resourceRva_ = *rva;
    sectionTable_ = optional + *optionalSize;
    sectionCount_ = *sections;
    return r_.Has(sectionTable_, sectionCount_ * kSectionHeaderSize);
  }

  std::optional<uint64_t> RvaToOffset(uint32_t rva) const {
    for (uint32_t i = 0; i < sectionCount_; ++i) {
      const uint64_t s = sectionTable_ + i * kSectionHeaderSize;
      auto virtualSize = r_.U32(s + 8);
      auto address = r_.U32(s + 12);
      auto rawSize = r_.U32(s + 16);
      auto rawOffset = r_.U32(s + 20);
      if (!virtualSize || !address || !rawSize || !rawOffset) return std::nullopt;
      const uint64_t span = std::max(*virtualSize, *rawSize);
      if (rva < *address || rva - *address >= span) continue;
      const uint64_t delta = rva - *address;
      if (delta >= *rawSize) return std::nullopt;  // not backed by file bytes
      return *rawOffset + delta;
    }
    return std::nullopt;
  }

  // The offset an entry of the directory at `dir` leads to: the entry with
  // the given id (the first entry when none is asked for), which must be a
  // sub-directory when `subdirectory` is set and a data entry otherwise.
  std::optional<uint64_t> Entry(uint64_t dir, std::optional<uint32_t> id, bool subdirectory) const {
    auto named = r_.U16(dir + 12);
    auto ids = r_.U16(dir + 14);
    if (!named || !ids) return std::nullopt;
    const uint32_t total = uint32_t{*named} + *ids;
    for (uint32_t i = 0; i < total; ++i) {
      const uint64_t e = dir + 16 + 8 * uint64_t{i};
      auto name = r_.U32(e);
      auto target = r_.U32(e + 4);
      if (!name || !target) return std::nullopt;
      if (id && (i < *named || *name != *id)) continue;
      if (((*target & kSubdirectoryBit) != 0) != subdirectory) return std::nullopt;
      const uint64_t offset = resourceBase_ + (*target & ~kSubdirectoryBit);
      if (!r_.Has(offset, subdirectory ? 16 : 8)) return std::nullopt;
      return offset;
    }
    return std::nullopt;
  }

  // VS_VERSIONINFO: wLength, wValueLength, wType, the key, padding to a
  // 32-bit boundary, then the VS_FIXEDFILEINFO value.
  std::optional<VersionRecord> FixedInfo(uint64_t block, uint32_t size) const {
    auto length = r_.U16(block);
    auto valueLength = r_.U16(block + 2);
    if (!length || !valueLength || *length > size || *valueLength < kFixedInfoSize)
      return std::nullopt;
    for (size_t i = 0; i <= kVersionKey.size(); ++i) {
      auto c = r_.U16(block + 6 + 2 * i);
      if (!c || *c != (i < kVersionKey.size() ? kVersionKey[i] : 0)) return std::nullopt;
    }
    const uint64_t keyEnd = 6 + 2 * (kVersionKey.size() + 1);
    const uint64_t value = (keyEnd + 3) & ~uint64_t{3};
    if (value + kFixedInfoSize > *length) return std::nullopt;
    auto signature = r_.U32(block + value);
    auto ms = r_.U32(block + value + 8);
    auto ls = r_.U32(block + value + 12);
    if (!signature || *signature != kFixedInfoSignature || !ms || !ls) return std::nullopt;
    return VersionRecord{*ms >> 16, *ms & 0xFFFF, *ls >> 16, *ls & 0xFFFF};
  }

  TXByteReader r_;
  uint32_t resourceRva_ = 0;
  uint64_t resourceBase_ = 0;
  uint64_t sectionTable_ = 0;
  uint32_t sectionCount_ = 0;
};

}  // namespace

bool LooksLikePe(const TXByteReader& bytes) {
  return bytes.Matches(0, "MZ");
}

std::optional<VersionRecord> ReadPeVersion(const TXByteReader& bytes) {
  return PeImage(bytes).Version();
}

}  // namespace vx
