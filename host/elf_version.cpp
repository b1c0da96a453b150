/*
 * Reads and writes a four-number version record kept in an ELF note section. Layout checks the
 * identification bytes and picks the header field offsets for the file's class. Sections and
 * FindNote then walk the section header table and its notes through a TXByteReader set to the
 * file's byte order. ReadElfVersion only reads. StampElfVersion loads the whole file into a
 * string, then through ElfWriter either overwrites an existing descriptor or appends a note and an
 * enlarged copy of the section header table, and writes the result back in one call.
 */
#include "host/elf_version.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "host/atomic_file.h"
#include "host/byte_reader.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSectionNote = 7;             // SHT_NOTE
constexpr uint16_t kExtendedNumbering = 0xFF00;  // SHN_LORESERVE
// 36 bytes: a 12-byte note header, the 8-byte name (already a multiple of 4, so no padding) and a
// 16-byte descriptor.
constexpr uint64_t kNoteSize = 12 + 8 + 16;      // header, "Velmora\0", four numbers

// Where the fields of the ELF header and section headers lie, by class.
struct ElfLayout {
  bool Is64 = false;
  bool BigEndian = false;
  // Byte offsets of e_shoff, e_shentsize and e_shnum in the file header.
  uint64_t ShOffField, ShEntSizeField, ShNumField;
  // Offsets of sh_offset and sh_size within one section header.
  uint64_t SecOffsetField, SecSizeField;
  uint64_t SectionHeaderSize;
};

std::optional<ElfLayout> Layout(const TXByteReader& r0) {
  if (!r0.Matches(0,
                  "\x7F"
                  "ELF"))
    return std::nullopt;
  auto cls = r0.U8(4);
  auto data = r0.U8(5);
  // Byte 4 is the class (1 = 32-bit, 2 = 64-bit) and byte 5 the data encoding (1 = little-endian,
  // 2 = big-endian); any other value is rejected.
  if (!cls || !data || (*cls != 1 && *cls != 2) || (*data != 1 && *data != 2)) return std::nullopt;
  ElfLayout l;
  l.Is64 = *cls == 2;
  l.BigEndian = *data == 2;
  if (l.Is64) {
    l.ShOffField = 0x28, l.ShEntSizeField = 0x3A, l.ShNumField = 0x3C;
    l.SecOffsetField = 0x18, l.SecSizeField = 0x20, l.SectionHeaderSize = 64;
  } else {
    l.ShOffField = 0x20, l.ShEntSizeField = 0x2E, l.ShNumField = 0x30;
    l.SecOffsetField = 0x10, l.SecSizeField = 0x14, l.SectionHeaderSize = 40;
  }
  return l;
}

// A field of the class's word size (32 or 64 bits).
std::optional<uint64_t> Word(const TXByteReader& r, const ElfLayout& l, uint64_t offset) {
  // A 32-bit field is widened, so callers handle both classes as uint64_t; nullopt when the reader
  // cannot supply the field.
  if (l.Is64) return r.U64(offset);
  auto v = r.U32(offset);
  return v ? std::optional<uint64_t>(*v) : std::nullopt;
}

struct SectionTable {
  uint64_t Offset = 0;
  uint16_t Count = 0;
};

std::optional<SectionTable> Sections(const TXByteReader& r, const ElfLayout& l) {
  auto offset = Word(r, l, l.ShOffField);
  auto entSize = r.U16(l.ShEntSizeField);
  auto count = r.U16(l.ShNumField);
  if (!offset || !entSize || !count) return std::nullopt;
  // An empty table is accepted whatever its entry size, so StampElfVersion can decide for itself
  // whether to build a fresh one.
  if (*count == 0) return SectionTable{*offset, 0};
  // Extended numbering (a count at or above 0xFF00) and entry sizes other than the class's header
  // size are refused, and all entries must lie inside the bytes.
  if (*entSize != l.SectionHeaderSize || *count >= kExtendedNumbering ||
      !r.Has(*offset, uint64_t{*count} * l.SectionHeaderSize))
    return std::nullopt;
  return SectionTable{*offset, *count};
}

// The file offset of the version note's descriptor; nullopt when there is
// none.
std::optional<uint64_t> FindNote(const TXByteReader& r, const ElfLayout& l) {
  auto table = Sections(r, l);
  if (!table) return std::nullopt;
  for (uint16_t i = 0; i < table->Count; ++i) {
    const uint64_t s = table->Offset + uint64_t{i} * l.SectionHeaderSize;
    auto type = r.U32(s + 4);
    auto offset = Word(r, l, s + l.SecOffsetField);
    auto size = Word(r, l, s + l.SecSizeField);
    // Only SHT_NOTE sections whose contents lie in the file are walked; any other section is
    // skipped, not treated as an error.
    if (!type || *type != kSectionNote || !offset || !size || !r.Has(*offset, *size)) continue;
    uint64_t at = *offset;
    const uint64_t end = *offset + *size;
    while (at + 12 <= end) {
      auto nameSize = r.U32(at);
      auto descSize = r.U32(at + 4);
      auto noteType = r.U32(at + 8);
      if (!nameSize || !descSize || !noteType) break;
      const uint64_t name = at + 12;
      // Name and descriptor are each padded to 4 bytes: with name size 8 and descriptor size 16,
      // desc is at+20 and the next note starts at at+36.
      const uint64_t desc = name + ((uint64_t{*nameSize} + 3) & ~uint64_t{3});
      const uint64_t next = desc + ((uint64_t{*descSize} + 3) & ~uint64_t{3});
      // A note that claims more than its section holds ends the walk of this section; later
      // sections are still searched.
      if (*nameSize > *size || *descSize > *size || next > end) break;
      // A match needs type kElfVersionNoteType, a 16-byte descriptor, and a name of exactly the
      // constant followed by its terminating NUL.
      if (*noteType == kElfVersionNoteType && *descSize == 16 &&
          *nameSize == kElfVersionNoteName.size() + 1 && r.Matches(name, kElfVersionNoteName) &&
          r.Matches(name + kElfVersionNoteName.size(), std::string_view("\0", 1)))
        return desc;
      at = next;
    }
  }
  return std::nullopt;
}

class ElfWriter {
 public:
  // Holds references, so the string and layout must outlive the writer; offsets given to Put must
  // already lie inside the string.
  ElfWriter(std::string& bytes, const ElfLayout& l) : b_(bytes), l_(l) {}

  void Put(uint64_t offset, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // Byte i of value goes to position i, mirrored when big-endian: 0x0102 with size 2 is stored
      // as 02 01 little-endian and 01 02 big-endian.
      const size_t at = l_.BigEndian ? size - 1 - i : i;
      b_[offset + at] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  }
  void PutWord(uint64_t offset, uint64_t value) { Put(offset, value, l_.Is64 ? 8 : 4); }
  // Pads with zeros to the next multiple of `to`: a size of 37 aligned to 8 becomes 40.
  void Align(size_t to) { b_.resize((b_.size() + to - 1) / to * to, '\0'); }
  // Appends zero bytes and returns where they start, so any field left unset reads as zero.
  uint64_t Grow(size_t size) {
    const uint64_t at = b_.size();
    b_.resize(b_.size() + size, '\0');
    return at;
  }
  void PutVersion(uint64_t desc, const VersionRecord& v) {
    Put(desc, v.Major, 4);
    Put(desc + 4, v.Minor, 4);
    Put(desc + 8, v.Release, 4);
    Put(desc + 12, v.Build, 4);
  }

 private:
  std::string& b_;
  const ElfLayout& l_;
};

// A view of the string's current buffer; growing the string may invalidate it.
std::span<const uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

bool LooksLikeElf(const TXByteReader& bytes) {
  return bytes.Matches(0,
                       "\x7F"
                       "ELF");
}

std::optional<VersionRecord> ReadElfVersion(const TXByteReader& bytes) {
  auto layout = Layout(bytes);
  if (!layout) return std::nullopt;
  // Layout reads single bytes only, so the reader is switched to the file's byte order once the
  // class and encoding are known.
  const TXByteReader r = bytes.InByteOrder(layout->BigEndian);
  auto desc = FindNote(r, *layout);
  if (!desc) return std::nullopt;
  auto major = r.U32(*desc), minor = r.U32(*desc + 4), release = r.U32(*desc + 8),
       build = r.U32(*desc + 12);
  if (!major || !minor || !release || !build) return std::nullopt;
  return VersionRecord{*major, *minor, *release, *build};
}

void StampElfVersion(const fs::path& path, const VersionRecord& version) {
  std::error_code ec;
  // With ec, a missing path does not throw; it gets the same not-a-file error as a folder or
  // device.
  if (!fs::is_regular_file(path, ec))
    throw std::runtime_error(fmt::format("{}: not a file", path.string()));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("{}: cannot open", path.string()));
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  auto layout = Layout(TXByteReader(AsBytes(bytes)));
  if (!layout) throw std::runtime_error(fmt::format("{}: not an ELF file", path.string()));
  // r views the bytes as read; every read through it happens before Grow resizes the string.
  const TXByteReader r(AsBytes(bytes), layout->BigEndian);
  ElfWriter w(bytes, *layout);
  // An existing note is overwritten in place, so the file keeps its size and all other bytes.
  if (auto desc = FindNote(r, *layout)) {
    w.PutVersion(*desc, version);
  } else {
    auto table = Sections(r, *layout);
    // A file without a table must have a zero table offset; the limit keeps the enlarged count,
    // including a null entry for an empty table, below extended numbering.
    if (!table || (table->Count == 0 && table->Offset != 0) ||
        table->Count + 2 >= kExtendedNumbering)
      throw std::runtime_error(fmt::format("{}: unsupported section header table", path.string()));
    const uint64_t oldTable = table->Offset;
    const uint16_t oldCount = table->Count;
    // The note.
    w.Align(8);
    // The note starts on an 8-byte boundary; the name's NUL comes from the zero fill of Grow.
    const uint64_t note = w.Grow(kNoteSize);
    w.Put(note, kElfVersionNoteName.size() + 1, 4);
    w.Put(note + 4, 16, 4);
    w.Put(note + 8, kElfVersionNoteType, 4);
    bytes.replace(note + 12, kElfVersionNoteName.size(), kElfVersionNoteName);
    w.PutVersion(note + 20, version);
    // The new table: the old entries (or the null entry a table starts
    // with), then the note section.
    w.Align(8);
    // A file with no table gets an all-zero entry 0, the null entry, so the note becomes index 1.
    const uint16_t kept = oldCount == 0 ? 1 : oldCount;
    const uint64_t table2 = w.Grow((kept + 1) * layout->SectionHeaderSize);
    // The old entries are copied unchanged, so every existing section index keeps its meaning.
    if (oldCount != 0)
      bytes.replace(table2, oldCount * layout->SectionHeaderSize, bytes, oldTable,
                    oldCount * layout->SectionHeaderSize);
    // The new entry's name, flags, address, link, info and entry-size fields stay zero from Grow.
    const uint64_t s = table2 + kept * layout->SectionHeaderSize;
    w.Put(s + 4, kSectionNote, 4);
    w.PutWord(s + layout->SecOffsetField, note);
    w.PutWord(s + layout->SecSizeField, kNoteSize);
    w.PutWord(s + (layout->Is64 ? 0x30 : 0x20), 4);  // sh_addralign
    // Only now does the header point at the new table; the old table stays in the file,
    // unreferenced.
    w.PutWord(layout->ShOffField, table2);
    w.Put(layout->ShEntSizeField, layout->SectionHeaderSize, 2);
    w.Put(layout->ShNumField, kept + 1, 2);
  }
  // The whole edited buffer is written in one call; a false result becomes a runtime_error naming
  // the file.
  if (!WriteFileAtomically(path, bytes))
    throw std::runtime_error(fmt::format("{}: cannot write", path.string()));
}

}  // namespace vx
