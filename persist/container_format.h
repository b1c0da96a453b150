// The container format's constants, mirroring docs/formats.md. Every
// multi-byte integer is little-endian; every offset is relative to the
// container's base offset.
#pragma once

#include <cstdint>

namespace vx::container {

// Signatures: a 16-bit base ("XX") plus a per-record high word.
inline constexpr uint32_t kSignatureBase = 0x5858;
inline constexpr uint32_t kFileHigh = 0x51460000;    // "XXFQ"
inline constexpr uint32_t kLinkHigh = 0x514E0000;    // "XXNQ"
inline constexpr uint32_t kGroupHigh = 0x51470000;   // "XXGQ"
inline constexpr uint32_t kHeaderHigh = 0x51480000;  // "XXHQ"
inline constexpr uint32_t kEndHigh = 0x51450000;     // "XXEQ"

inline constexpr uint32_t kFormatVersion = 1;

// File header: signature, CRC of the body, body, reserved zeros.
inline constexpr int64_t kFileBodySize = 75;
inline constexpr int64_t kFileReservedSize = 24;
inline constexpr int64_t kFirstLinkOffset = 107;  // 8 + 75 + 24
inline constexpr int64_t kFirstRecordOffset = 123;

// Length-prefixed 8-bit names: one length byte, at most 50 characters.
inline constexpr int kNameMax = 50;
inline constexpr int kFileNameArea = 51;

// Link and end records: signature, CRC of the next offset, next offset.
inline constexpr int64_t kLinkSize = 16;

// Group record: signature, CRC of the body, 85-byte body, then the data.
inline constexpr int64_t kGroupBodySize = 85;
inline constexpr int64_t kGroupRecordSize = 93;
inline constexpr int kGroupNameArea = 69;
inline constexpr int kGroupDeletedByte = 60;  // inside the name area

// Header record: signature, CRC of the body, 28-byte body, the resource
// table (16 bytes per entry), then the resources' data back to back.
inline constexpr int64_t kHeaderBodySize = 28;
inline constexpr int64_t kHeaderRecordSize = 36;
inline constexpr int kHeaderDeletedByte = 13;  // inside the body
inline constexpr int64_t kResRecSize = 16;

// Header kinds the filers write.
inline constexpr uint32_t kHeaderKindRoot = 3;

}  // namespace vx::container
