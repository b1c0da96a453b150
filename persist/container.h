// The container stream: the system's own binary file format. A container
// holds named groups; each group holds headers; each header holds a table of
// resources, each one a block of bytes (zlib-compressed or stored) protected
// by a CRC-32. The format is an append-only chain of records joined by link
// records and closed by an end record; docs/formats.md describes it byte by
// byte and container_format.h mirrors its constants.
//
// TXRStream is the abstract container object; TXQStream the concrete one.
// A container object is used by one thread at a time: it keeps the stream's
// position as working state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/persistent.h"
#include "persist/container_format.h"
#include "persist/container_records.h"
#include "persist/crc.h"
#include "persist/file_stream.h"

namespace vx {

class IXWorker;

// Open-mode flags, combined by OR.
enum : uint8_t {
  omCreate = 1,  // start a new container
  omAppend = 2,  // append; create the file or container when absent or empty
  omRead = 4,    // resources may be read
  omWrite = 8,   // groups, headers and resources may be written
};

class TXRStream : public TXPersistent {
  VX_CLASS(TXRStream, TXPersistent)
 public:
  // Receives the container after its file header was read; clearing the flag
  // refuses the file (the callback records its own code, normally 42).
  using HeaderCheck = std::function<void(TXRStream&, bool&)>;

  virtual void SetSignature(uint32_t base) = 0;
  // Frees an owned file, forgets the stream, clears the groups, Version 1,
  // base offset 0, every state flag cleared.
  void Reset() override;
  // Reads and checks the file header, then scans the chain.
  virtual bool ReadStructure(IXWorker* progress) = 0;
  virtual bool AddGroup(uint32_t id, std::string_view name, IXWorker* progress, TStream* data) = 0;
  virtual bool BeginHeader(uint32_t groupID, uint32_t headerKind, IXWorker* progress,
                           uint16_t count) = 0;
  virtual bool AddResourceFromBuffer(int32_t id, const void* buffer, IXWorker* progress,
                                     int32_t size) = 0;
  virtual bool AddResource(int32_t id, TStream& source, IXWorker* progress, int64_t count,
                           int64_t start) = 0;
  virtual bool EndHeader(IXWorker* progress) = 0;
  // Reads one resource into `buffer`, resized to the uncompressed size.
  virtual bool ReadResourceToBuffer(const TXRHeaderObject& header, uint16_t index,
                                    IXWorker* progress, std::vector<uint8_t>& buffer) = 0;
  // Replaces dest's content by the resource and checks its CRC.
  virtual bool ReadResource(const TXRHeaderObject& header, uint16_t index, IXWorker* progress,
                            TStream& dest) = 0;
  virtual bool OpenStream(uint8_t flags, TStream& stream, bool raise, IXWorker* progress,
                          int64_t base = 0);
  virtual bool OpenFile(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                        IXWorker* progress, int64_t base = 0);
  virtual bool OpenStreamForAppend(uint8_t flags, TStream& stream, bool raise, IXWorker* progress,
                                   int64_t base = 0) {
    return OpenStream(flags, stream, raise, progress, base);
  }
  virtual bool OpenFileForAppend(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                                 IXWorker* progress, int64_t base = 0) {
    return OpenFile(flags, fileName, raise, progress, base);
  }
  // Writes a compacted copy (deleted records dropped, chain rebuilt) at the
  // target's position 0.
  virtual bool CopyTo(TStream& target, IXWorker* progress, bool raise) = 0;

  void Close();
  bool IsOpen() const { return open_; }
  bool IsReadable() const { return open_ && (flags_ & omRead) != 0; }
  bool IsWritable() const { return open_ && (flags_ & omWrite) != 0; }
  // Kind .. Name into the header image; Version 1; the name cut to 50.
  void SetHeaderInfo(const TXRStreamInfo& info);
  // True when open and every value equals the header image (the name as
  // bytes, when given); otherwise error 42.
  bool CheckHeaderInfo(uint32_t kind, uint32_t appID, uint32_t appVer, uint32_t param1,
                       uint32_t param2, const std::string* name = nullptr);
  // Exact byte comparison; the current group is tried first.
  TXRGroupObject* FindGroup(std::string_view name) const;
  void SelectGroup(std::string_view name) { groups_.Current = FindGroup(name); }
  uint32_t NewGroupID() const;

  // Convenience operations of the filers.
  bool AddGroupByName(std::string_view name, TStream* data, bool raise, IXWorker* progress);
  bool AddGroupByName(std::string_view name, std::string_view data, bool raise, IXWorker* progress);
  bool BeginHeaderByName(std::string_view name, uint32_t headerKind, uint16_t count, bool raise,
                         IXWorker* progress);
  bool WriteResource(int32_t id, TStream& stream, bool raise, IXWorker* progress);
  bool WriteStringResource(int32_t id, std::string_view text, bool raise, IXWorker* progress);
  bool WriteHeaderWithStream(std::string_view name, uint32_t headerKind, TStream& stream,
                             int32_t id, bool raise, IXWorker* progress);
  bool ReadResourceByIndex(std::string_view name, int headerIndex, uint16_t index, TStream& dest,
                           bool raise, IXWorker* progress);
  bool ReadStringResource(std::string_view name, int headerIndex, uint16_t index, std::string& text,
                          bool raise, IXWorker* progress);
  bool ReadResourceByID(std::string_view name, int32_t id, uint16_t index, int headerIndex,
                        TStream& dest, bool raise, IXWorker* progress);

  const TXRStreamInfo& Info() const { return info_; }
  TXRGroupList& Groups() { return groups_; }
  const TXRGroupList& Groups() const { return groups_; }
  int64_t BaseOffset() const { return base_; }
  int64_t TailOffset() const { return tail_; }
  bool Damaged() const { return damaged_; }
  bool EndSeen() const { return endSeen_; }
  bool InAppendMode() const { return append_; }
  uint8_t OpenFlags() const { return flags_; }
  TStream* Stream() const { return stream_; }
  // Compression level of resources with a negative ID: 1 fastest, 2 default
  // (the default), 3 maximum.
  uint8_t CompressionLevel() const { return level_; }
  void SetCompressionLevel(uint8_t level);
  // The Count of the header last read from, -1 before any read.
  int16_t LastReadCount() const { return lastReadCount_; }
  HeaderCheck OnCheckHeader;
  // Writes the file header image (Version 1) and the reserved bytes at the
  // base; a new container's tail is then 107.
  void WriteFileHeader();

 protected:
  // Opens over the stream: with omCreate, or omAppend over an empty stream,
  // writes a file header; otherwise runs `existing`.
  bool OpenCommon(uint8_t flags, TStream& stream, bool raise, int64_t base,
                  const std::function<bool()>& existing);
  bool OpenFileCommon(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                      int64_t base, const std::function<bool(TStream&)>& openStream);
  // Reads and checks the file header; closes the container on failure.
  bool ReadFileHeader();
  // The group a header belongs to, created as a placeholder when unknown.
  TXRGroupObject& GroupForHeader(uint32_t groupID);

  // Raw access at offsets relative to the base. Short reads and failed
  // writes raise the given code through the error record.
  void ReadAt(int64_t offset, void* buffer, int64_t count);
  void WriteAt(int64_t offset, const void* buffer, int64_t count);
  void WriteEndRecord(int64_t offset);
  void WriteLinkRecord(int64_t offset, int64_t next);
  // The bytes of an end record, a link record and a group record (without
  // its data), for the container's own stream or a copy's.
  void EncodeEndRecord(uint8_t* rec) const;
  void EncodeLinkRecord(uint8_t* rec, int64_t next) const;
  void EncodeGroupRecord(const TXRGroupObject& group, uint8_t* rec) const;
  int64_t Here() const;  // the stream position relative to the base

  uint32_t sigBase_ = 0;
  uint32_t sigFile_ = 0;
  uint32_t sigLink_ = 0;
  uint32_t sigGroup_ = 0;
  uint32_t sigHeader_ = 0;
  uint32_t sigEnd_ = 0;
  TXRStreamInfo info_;
  int64_t base_ = 0;
  int64_t tail_ = 0;
  TStream* stream_ = nullptr;
  std::unique_ptr<TFileStream> file_;
  bool open_ = false;
  bool append_ = false;
  uint8_t flags_ = 0;
  bool damaged_ = false;
  bool endSeen_ = false;
  uint8_t level_ = 2;
  TXRGroupList groups_;
  std::unique_ptr<TXRHeaderObject> writing_;
  uint16_t written_ = 0;
  int16_t lastReadCount_ = -1;
};

class TXQStream : public TXRStream {
  VX_CLASS(TXQStream, TXRStream)
 public:
  void Initialize() override { SetSignature(container::kSignatureBase); }
  void SetSignature(uint32_t base) override;
  bool ReadStructure(IXWorker* progress) override;
  bool AddGroup(uint32_t id, std::string_view name, IXWorker* progress, TStream* data) override;
  bool BeginHeader(uint32_t groupID, uint32_t headerKind, IXWorker* progress,
                   uint16_t count) override;
  bool AddResourceFromBuffer(int32_t id, const void* buffer, IXWorker* progress,
                             int32_t size) override;
  bool AddResource(int32_t id, TStream& source, IXWorker* progress, int64_t count,
                   int64_t start) override;
  bool EndHeader(IXWorker* progress) override;
  bool ReadResourceToBuffer(const TXRHeaderObject& header, uint16_t index, IXWorker* progress,
                            std::vector<uint8_t>& buffer) override;
  bool ReadResource(const TXRHeaderObject& header, uint16_t index, IXWorker* progress,
                    TStream& dest) override;
  // Positions the tail on the last end or link record without scanning; the
  // group list stays empty.
  bool OpenStreamForAppend(uint8_t flags, TStream& stream, bool raise, IXWorker* progress,
                           int64_t base = 0) override;
  bool OpenFileForAppend(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                         IXWorker* progress, int64_t base = 0) override;
  bool CopyTo(TStream& target, IXWorker* progress, bool raise) override;

 private:
  bool PositionAtTail();
  // Reads the record at `offset` (behind a link); `next` bounds it.
  void ReadRecord(int64_t offset, int64_t next, IXWorker* progress);
  void ReadGroupData(TXRGroupObject& group, int64_t offset, IXWorker* progress);
  void WriteGroupRecord(TXRGroupObject& group, TStream& compressedData);
  // Writes the record and its table, with TableCRC recomputed.
  void WriteHeaderRecord(TXRHeaderObject& header);
  bool AddResourceBlock(int32_t id, const std::function<bool(int, TXBlockInfo&)>& write);
};

}  // namespace vx
