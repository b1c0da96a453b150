/*
 * Packs the container's records into byte images and back. Fixed-width fields are written and read
 * through the little-endian helpers, and names through the length-prefixed name helpers. Header
 * objects lay out a 28-byte body and a 16-byte-per-entry resource table, and derive their on-disk
 * size from the table. Group objects lay out an 85-byte body. A group list owns its groups and
 * tracks the one that is current.
 */
#include "persist/container_records.h"

#include <algorithm>
#include <cstring>

#include "persist/container_format.h"

namespace vx {

namespace container {

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutI64(uint8_t* p, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) {
  // p[1] is promoted to int before the shift, so the high byte is not lost.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  // Walks from the highest byte down, so p[0] ends up in the low eight bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

int64_t GetI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

std::string CutName(std::string_view name, int max) {
  if (name.size() <= static_cast<size_t>(max)) return std::string(name);
  size_t n = static_cast<size_t>(max);
  while (n > 0 && (static_cast<uint8_t>(name[n]) & 0xC0) == 0x80) --n;  // continuation byte
  return std::string(name.substr(0, n));
}

void PutName(uint8_t* area, int areaSize, std::string_view name, int max) {
  // Zeroing the whole area first leaves every byte past the name zero. For a group this includes
  // the deleted flag inside the name area.
  std::memset(area, 0, static_cast<size_t>(areaSize));
  const std::string cut = CutName(name, max);
  area[0] = static_cast<uint8_t>(cut.size());
  std::memcpy(area + 1, cut.data(), cut.size());
}

std::string GetName(const uint8_t* area, int max) {
  // The stored length byte is clamped to max, so a corrupt length such as 200 reads only 50 bytes.
  const int len = std::min<int>(area[0], max);
  return std::string(reinterpret_cast<const char*>(area + 1), static_cast<size_t>(len));
}

}  // namespace container

using namespace container;

int64_t TXRHeaderObject::DataOffset(int index) const {
  int64_t sum = 0;
  // The loop stops at the end of the table, so an index past Table.size() sums only the entries
  // that exist.
  for (int i = 0; i < index && i < static_cast<int>(Table.size()); ++i) {
    // A negative stored size counts as an overflow, so any caller treats a corrupt entry like an
    // unrepresentable sum.
    if (Table[static_cast<size_t>(i)].Size < 0 ||
        __builtin_add_overflow(sum, Table[static_cast<size_t>(i)].Size, &sum)) {
      return -1;
    }
  }
  return sum;
}

int64_t TXRHeaderObject::TotalSize() const {
  const int64_t data = DataOffset(Count);
  if (data < 0) return -1;
  // Uses Count rather than Table.size(). With Count 2 and sizes 100 and 50, the total is 36 + 2·16
  // + 150 = 218.
  int64_t total = kHeaderRecordSize + kResRecSize * Count;
  if (__builtin_add_overflow(total, data, &total)) return -1;
  return total;
}

void TXRHeaderObject::EncodeBody(uint8_t* body) const {
  std::memset(body, 0, kHeaderBodySize);
  PutU32(body + 0, TableCRC);
  PutU32(body + 4, GroupID);
  PutU32(body + 8, HeaderKind);
  std::memcpy(body + 12, Reserved.data(), Reserved.size());
  // Bytes 16–17 and 20–27 stay zero from the memset.
  PutU16(body + 18, Count);
}

void TXRHeaderObject::DecodeBody(const uint8_t* body) {
  TableCRC = GetU32(body + 0);
  GroupID = GetU32(body + 4);
  HeaderKind = GetU32(body + 8);
  std::memcpy(Reserved.data(), body + 12, Reserved.size());
  Count = GetU16(body + 18);
}

std::vector<uint8_t> TXRHeaderObject::EncodeTable() const {
  std::vector<uint8_t> bytes(static_cast<size_t>(kResRecSize) * Table.size());
  for (size_t i = 0; i < Table.size(); ++i) {
    uint8_t* p = bytes.data() + i * kResRecSize;
    PutU32(p, Table[i].CRC);
    // A negative ID (compressed data) is stored as its two's-complement bit pattern, and
    // DecodeTable casts it back.
    PutU32(p + 4, static_cast<uint32_t>(Table[i].ID));
    PutI64(p + 8, Table[i].Size);
  }
  return bytes;
}

void TXRHeaderObject::DecodeTable(const uint8_t* bytes) {
  // Sizes the table from Count, which DecodeBody must have set first; bytes must hold Count·16
  // bytes.
  Table.assign(Count, TXRResRec{});
  for (size_t i = 0; i < Table.size(); ++i) {
    const uint8_t* p = bytes + i * kResRecSize;
    Table[i].CRC = GetU32(p);
    Table[i].ID = static_cast<int32_t>(GetU32(p + 4));
    Table[i].Size = GetI64(p + 8);
  }
}

std::string TXRGroupObject::Name() const {
  return GetName(NameArea.data(), kNameMax);
}

void TXRGroupObject::SetName(std::string_view name) {
  PutName(NameArea.data(), kGroupNameArea, name, kNameMax);
}

void TXRGroupObject::EncodeBody(uint8_t* body) const {
  PutU32(body + 0, DataCRC);
  PutU32(body + 4, ID);
  // The 69-byte name area fills body bytes 8–76, so DataSize follows directly at 77.
  std::memcpy(body + 8, NameArea.data(), NameArea.size());
  PutI64(body + 77, DataSize);
}

void TXRGroupObject::DecodeBody(const uint8_t* body) {
  DataCRC = GetU32(body + 0);
  ID = GetU32(body + 4);
  std::memcpy(NameArea.data(), body + 8, NameArea.size());
  DataSize = GetI64(body + 77);
}

TXRGroupObject& TXRGroupList::Add(std::unique_ptr<TXRGroupObject> group) {
  groups_.push_back(std::move(group));
  // The list keeps ownership; the returned reference stays valid until Clear.
  return *groups_.back();
}

TXRGroupObject* TXRGroupList::FindByID(uint32_t id) const {
  for (const auto& g : groups_) {
    // Linear scan that returns the first group with that ID, even if several share it.
    if (g->ID == id) return g.get();
  }
  return nullptr;
}

void TXRGroupList::Clear() {
  // Current is reset so it cannot point into a group that has been destroyed.
  Current = nullptr;
  groups_.clear();
}

}  // namespace vx
