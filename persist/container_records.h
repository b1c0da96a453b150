// The container's in-memory records: the file header image, resource
// entries, and the group and header objects a scan builds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"
#include "persist/memory_stream.h"

namespace vx {

// The file header image: six numbers and the name. Version is always
// written as 1 whatever the image holds.
struct TXRStreamInfo {
  uint32_t Version = 1;
  uint32_t Kind = 0;
  uint32_t AppID = 0;
  uint32_t AppVer = 0;
  uint32_t Param1 = 0;
  uint32_t Param2 = 0;
  std::string Name;
};

// One entry of a header's resource table. A negative ID marks compressed
// data; Size is the stored size.
struct TXRResRec {
  uint32_t CRC = 0;
  int32_t ID = 0;
  int64_t Size = 0;
};

// A record of the chain: where its signature sits (relative to the base) and
// whether it was read and verified, or created for writing.
class TXRObject : public TObject {
  VX_CLASS(TXRObject, TObject)
 public:
  TXRObject() = default;
  int64_t Position = 0;
  bool Loaded = false;
};

class TXRHeaderObject : public TXRObject {
  VX_CLASS(TXRHeaderObject, TXRObject)
 public:
  uint32_t TableCRC = 0;
  uint32_t GroupID = 0;
  uint32_t HeaderKind = 0;
  std::array<uint8_t, 4> Reserved{};  // byte 1 is the deleted flag
  uint16_t Count = 0;
  std::vector<TXRResRec> Table;

  bool Deleted() const { return Reserved[1] != 0; }
  // The sum of the stored sizes of entries [0, index); -1 on overflow.
  int64_t DataOffset(int index) const;
  // Bytes from the record's signature to the end of its data; -1 on overflow.
  int64_t TotalSize() const;

  void EncodeBody(uint8_t* body) const;  // 28 bytes
  void DecodeBody(const uint8_t* body);
  std::vector<uint8_t> EncodeTable() const;
  void DecodeTable(const uint8_t* bytes);  // Count entries
};

class TXQHeaderObject : public TXRHeaderObject {
  VX_CLASS(TXQHeaderObject, TXRHeaderObject)
};

using TXRHeaderList = std::vector<std::unique_ptr<TXRHeaderObject>>;

class TXRGroupObject : public TXRObject {
  VX_CLASS(TXRGroupObject, TXRObject)
 public:
  uint32_t DataCRC = 0;
  uint32_t ID = 0;
  // Length byte and name; byte 52 of the area (60 of the body) is the
  // deleted flag.
  std::array<uint8_t, 69> NameArea{};
  int64_t DataSize = 0;
  TMemoryStream Data;
  TXRHeaderList Headers;

  std::string Name() const;
  void SetName(std::string_view name);  // cut to 50 bytes on a character boundary
  bool Deleted() const { return NameArea[52] != 0; }

  void EncodeBody(uint8_t* body) const;  // 85 bytes
  void DecodeBody(const uint8_t* body);
};

class TXQGroupObject : public TXRGroupObject {
  VX_CLASS(TXQGroupObject, TXRGroupObject)
};

// The container's groups, in the order they were read or added, and the
// current group chosen by SelectGroup.
class TXRGroupList {
 public:
  int Count() const { return static_cast<int>(groups_.size()); }
  TXRGroupObject& Items(int index) const { return *groups_.at(static_cast<size_t>(index)); }
  TXRGroupObject& Add(std::unique_ptr<TXRGroupObject> group);
  TXRGroupObject* FindByID(uint32_t id) const;
  void Clear();

  TXRGroupObject* Current = nullptr;

 private:
  std::vector<std::unique_ptr<TXRGroupObject>> groups_;
};

namespace container {

// Little-endian field access.
void PutU16(uint8_t* p, uint16_t v);
void PutU32(uint8_t* p, uint32_t v);
void PutI64(uint8_t* p, int64_t v);
uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
int64_t GetI64(const uint8_t* p);

// A length-prefixed name: cut to `max` bytes (never inside a UTF-8
// character), written into `area` of `areaSize` bytes, rest zero.
void PutName(uint8_t* area, int areaSize, std::string_view name, int max);
std::string GetName(const uint8_t* area, int max);
std::string CutName(std::string_view name, int max);

}  // namespace container
}  // namespace vx
