// The fixed file-version information of a PE file's version resource
// (32- and 64-bit images): the version resource found through the resource
// directory (type 16, its first name, its first language), checked to be a
// "VS_VERSION_INFO" block whose value is a VS_FIXEDFILEINFO.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/byte_reader.h"
#include "host/file_version.h"

namespace vx {

// True when the bytes start like a PE image ("MZ").
bool LooksLikePe(const TXByteReader& bytes);
// The file version of the version resource; nullopt when there is none or
// the image is damaged anywhere on the way to it.
std::optional<VersionRecord> ReadPeVersion(const TXByteReader& bytes);

}  // namespace vx
