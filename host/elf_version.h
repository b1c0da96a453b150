// The version note of ELF files (docs/formats.md): a note named "Velmora"
// of type 1 whose descriptor holds Major, Minor, Release and Build as four
// 32-bit numbers in the file's byte order, in a note section (SHT_NOTE).
// 32- and 64-bit files of either byte order are read and stamped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "host/byte_reader.h"
#include "host/file_version.h"

namespace vx {

inline constexpr std::string_view kElfVersionNoteName = "Velmora";
inline constexpr uint32_t kElfVersionNoteType = 1;

// True when the bytes start like an ELF file.
bool LooksLikeElf(const TXByteReader& bytes);
// The version of the file's version note; nullopt when it has none or it
// cannot be read.
std::optional<VersionRecord> ReadElfVersion(const TXByteReader& bytes);

// Writes `version` into the ELF file's version note: an existing note is
// changed in place; otherwise the note and a copy of the section header
// table with one more note section are appended and the file header points
// to the new table. Program headers and loaded contents stay as they are,
// so the program runs as before. The file is replaced atomically. Raises
// std::runtime_error naming the file when it is not an ELF file or cannot
// be written.
void StampElfVersion(const std::filesystem::path& path, const VersionRecord& version);

}  // namespace vx
