/*
 * Reads and writes the container format over a TStream, with every offset taken relative to base_.
 * Opening either writes a file header (on create, or on append over an empty region) or checks the
 * existing one and then scans the link chain into groups_, attaching each header to its group;
 * append mode skips the scan. All writing happens at tail_, the offset of the record that closes
 * the chain. Each new record goes behind a fresh end record, and only then is the old closing
 * record overwritten by a link to it. A header needs BeginHeader, then at most Count resource
 * writes, then EndHeader.
 */
#include "persist/container.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "persist/file_stream.h"
#include "persist/memory_stream.h"
#include "persist/progress_part.h"
#include "persist/stream_adapters.h"

namespace vx {

using namespace container;

void TXRStream::Reset() {
  // Frees an owned file stream; a stream passed in by the caller is only forgotten. The
  // compression level, the signatures and OnCheckHeader are left untouched, so a reopened
  // container keeps them.
  file_.reset();
  stream_ = nullptr;
  groups_.Clear();
  writing_.reset();
  info_.Version = kFormatVersion;
  base_ = 0;
  tail_ = 0;
  open_ = append_ = damaged_ = endSeen_ = false;
  flags_ = 0;
  written_ = 0;
  lastReadCount_ = -1;
}

void TXRStream::Close() {
  open_ = false;
  append_ = false;
  // Because Reset frees file_, closing a container opened by OpenFile also closes its file.
  Reset();
}

void TXRStream::SetCompressionLevel(uint8_t level) {
  // Out-of-range levels are pulled to the nearest end: 0 becomes 1, 7 becomes 3.
  level_ = std::clamp<uint8_t>(level, 1, 3);
}

void TXRStream::SetHeaderInfo(const TXRStreamInfo& info) {
  info_ = info;
  info_.Version = kFormatVersion;
  // The name is cut to kNameMax so that it fits the header's name area; Version is forced whatever
  // the caller passed.
  info_.Name = CutName(info.Name, kNameMax);
}

bool TXRStream::CheckHeaderInfo(uint32_t kind, uint32_t appID, uint32_t appVer, uint32_t param1,
                                uint32_t param2, const std::string* name) {
  // A closed container fails even when the stored image matches; a null name skips only the name
  // comparison.
  const bool ok = open_ && info_.Kind == kind && info_.AppID == appID && info_.AppVer == appVer &&
                  info_.Param1 == param1 && info_.Param2 == param2 &&
                  (name == nullptr || info_.Name == *name);
  return CheckResultKeep(ok, kErrVersion);
}

TXRGroupObject* TXRStream::FindGroup(std::string_view name) const {
  // With two groups of the same name, the current one wins when it matches; otherwise the first in
  // list order wins.
  if (groups_.Current != nullptr && groups_.Current->Name() == name) return groups_.Current;
  for (int i = 0; i < groups_.Count(); ++i) {
    if (groups_.Items(i).Name() == name) return &groups_.Items(i);
  }
  return nullptr;
}

uint32_t TXRStream::NewGroupID() const {
  uint32_t top = 0;
  // Gaps are not reused: IDs 2 and 5 give 6, and an empty list gives 1.
  for (int i = 0; i < groups_.Count(); ++i) top = std::max(top, groups_.Items(i).ID);
  return top + 1;
}

int64_t TXRStream::Here() const {
  return stream_->Position() - base_;
}

void TXRStream::ReadAt(int64_t offset, void* buffer, int64_t count) {
  // Moves the shared stream position, and callers such as WriteGroupRecord and the resource
  // writers rely on it being left just behind the bytes written.
  stream_->SetPosition(base_ + offset);
  if (stream_->Read(buffer, count) != count) RaiseError(kErrRead);
}

void TXRStream::WriteAt(int64_t offset, const void* buffer, int64_t count) {
  stream_->SetPosition(base_ + offset);
  if (stream_->Write(buffer, count) != count) RaiseError(kErrWrite);
}

void TXRStream::EncodeEndRecord(uint8_t* rec) const {
  // An end record carries only its signature, zero-filled to kLinkSize, so that a link record can
  // later overwrite it in place.
  std::memset(rec, 0, kLinkSize);
  PutU32(rec, sigEnd_);
}

void TXRStream::EncodeLinkRecord(uint8_t* rec, int64_t next) const {
  // Layout: signature at 0, CRC at 4, the 8-byte next offset at 8. The CRC covers only that offset
  // and is computed after it is stored.
  PutU32(rec, sigLink_);
  PutI64(rec + 8, next);
  PutU32(rec + 4, CrcOfBuffer(rec + 8, 8));
}

void TXRStream::EncodeGroupRecord(const TXRGroupObject& group, uint8_t* rec) const {
  // The body is encoded first because the CRC in bytes 4 to 7 is taken over it.
  group.EncodeBody(rec + 8);
  PutU32(rec, sigGroup_);
  PutU32(rec + 4, CrcOfBuffer(rec + 8, kGroupBodySize));
}

void TXRStream::WriteEndRecord(int64_t offset) {
  uint8_t rec[kLinkSize];
  EncodeEndRecord(rec);
  WriteAt(offset, rec, kLinkSize);
}

void TXRStream::WriteLinkRecord(int64_t offset, int64_t next) {
  uint8_t rec[kLinkSize];
  EncodeLinkRecord(rec, next);
  WriteAt(offset, rec, kLinkSize);
}

void TXRStream::WriteFileHeader() {
  info_.Version = kFormatVersion;
  // Zero-initialised to kFirstLinkOffset bytes, so the reserved bytes behind the name area are
  // written as zeros.
  uint8_t rec[kFirstLinkOffset] = {};
  uint8_t* body = rec + 8;
  PutU32(body + 0, info_.Version);
  PutU32(body + 4, info_.Kind);
  PutU32(body + 8, info_.AppID);
  PutU32(body + 12, info_.AppVer);
  PutU32(body + 16, info_.Param1);
  PutU32(body + 20, info_.Param2);
  PutName(body + 24, kFileNameArea, info_.Name, kNameMax);
  PutU32(rec, sigFile_);
  PutU32(rec + 4, CrcOfBuffer(body, kFileBodySize));
  WriteAt(0, rec, kFirstLinkOffset);
  // Only a fresh container moves the tail to just behind the header; rewriting the header of a
  // container that has groups or is appending keeps its tail.
  if (groups_.Count() == 0 && !append_) tail_ = Here();
}

bool TXRStream::ReadFileHeader() {
  bool ok = false;
  try {
    // Only the signature, CRC and body are read; the reserved rest of the header area is not
    // checked.
    uint8_t rec[8 + kFileBodySize];
    ReadAt(0, rec, sizeof rec);
    const uint8_t* body = rec + 8;
    TXRStreamInfo info;
    info.Version = GetU32(body + 0);
    info.Kind = GetU32(body + 4);
    info.AppID = GetU32(body + 8);
    info.AppVer = GetU32(body + 12);
    info.Param1 = GetU32(body + 16);
    info.Param2 = GetU32(body + 20);
    info.Name = GetName(body + 24, kNameMax);
    // The version is checked before the signature and CRC, so a file of another version reports
    // kErrVersion even if its signature is also wrong.
    if (info.Version != kFormatVersion) RaiseError(kErrVersion);
    if (GetU32(rec) != sigFile_ || GetU32(rec + 4) != CrcOfBuffer(body, kFileBodySize)) {
      RaiseError(kErrSignature);
    }
    // info_ is replaced only after the record proved valid, and before OnCheckHeader, which sees
    // the new image and may still refuse it.
    info_ = info;
    bool accept = true;
    if (OnCheckHeader) OnCheckHeader(*this, accept);
    if (!accept) RaiseError(kErrSignature);
    ok = true;
  } catch (const std::exception&) {
    // RaiseError has already recorded a specific code such as kErrVersion; kErrRead only fills in
    // for exceptions that recorded nothing.
    RecordErrorIfNone(kErrRead);
  }
  // Closing also forgets the stream, so a refused file leaves no half-open container.
  if (!ok) Close();
  return ok;
}

TXRGroupObject& TXRStream::GroupForHeader(uint32_t groupID) {
  if (TXRGroupObject* group = groups_.FindByID(groupID)) return *group;
  // A placeholder keeps Position 0, which no real group record has. ReadRecord fills it when the
  // group record turns up later, and CopyTo writes an empty group record for one that never does.
  auto placeholder = std::make_unique<TXQGroupObject>();
  placeholder->ID = groupID;
  placeholder->Loaded = true;
  return groups_.Add(std::move(placeholder));
}

bool TXRStream::OpenCommon(uint8_t flags, TStream& stream, bool raise, int64_t base,
                           const std::function<bool()>& existing) {
  // Reset drops all earlier state first. A file opened by OpenFileCommon is still held by that
  // method's local pointer at this point, so it survives.
  Reset();
  ClearError();
  stream_ = &stream;
  flags_ = flags;
  base_ = base;
  open_ = true;
  bool ok = false;
  try {
    // A stream no longer than the base holds no container yet: with base 512 and size 512, a
    // header is written at 512 instead of being read there.
    if ((flags & omCreate) != 0 || ((flags & omAppend) != 0 && stream.Size() <= base)) {
      WriteFileHeader();
      ok = true;
    } else {
      ok = existing();
    }
  } catch (const std::exception&) {
    // Exceptions from writing the header or from `existing` become a plain false, and
    // CheckResultKeep then decides whether to raise.
    ok = false;
  }
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

bool TXRStream::OpenStream(uint8_t flags, TStream& stream, bool raise, IXWorker* progress,
                           int64_t base) {
  return OpenCommon(flags, stream, raise, base, [&] { return ReadStructure(progress); });
}

bool TXRStream::OpenFileCommon(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                               int64_t base, const std::function<bool(TStream&)>& openStream) {
  ClearError();
  std::unique_ptr<TFileStream> file;
  try {
    std::error_code ec;
    // An error while checking counts as absent, since std::filesystem::exists with an error_code
    // returns false then.
    const bool exists = std::filesystem::exists(fileName, ec);
    // Without a create, append or write flag, the file is opened read-only and others may not
    // write to it meanwhile.
    uint16_t mode = fmOpenRead | fmShareDenyWrite;
    if ((flags & omCreate) != 0) {
      // With a base above 0, an existing file is opened rather than created, because the container
      // starts inside it.
      mode =
          base > 0 && exists ? (fmOpenReadWrite | fmShareExclusive) : (fmCreate | fmShareExclusive);
    } else if ((flags & omAppend) != 0) {
      mode = exists ? (fmOpenReadWrite | fmShareExclusive) : (fmCreate | fmShareExclusive);
    } else if ((flags & omWrite) != 0) {
      mode = fmOpenReadWrite | fmShareExclusive;
    }
    file = std::make_unique<TFileStream>(fileName, mode);
  } catch (const EFOpenError& e) {
    Close();
    RecordError(kErrRead, e.Code(), e.what());
    if (raise) RaiseLastError();
    return false;
  }
  TStream& stream = *file;
  // openStream runs with raise false, so a failure is raised only once, below, after the container
  // was closed.
  const bool ok = openStream(stream);
  if (ok) {
    file_ = std::move(file);  // owned from now on; Reset frees it
  } else {
    // On failure the local file pointer is destroyed on return, which closes the file.
    Close();
    if (raise) RaiseLastError();
  }
  return ok;
}

bool TXRStream::OpenFile(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                         IXWorker* progress, int64_t base) {
  return OpenFileCommon(flags, fileName, raise, base,
                        [&](TStream& s) { return OpenStream(flags, s, false, progress, base); });
}

bool TXRStream::AddGroupByName(std::string_view name, TStream* data, bool raise,
                               IXWorker* progress) {
  // An existing name counts as success and `data` is then not written: the group keeps its first
  // content.
  if (FindGroup(name) != nullptr) return true;
  const bool ok = AddGroup(NewGroupID(), name, progress, data);
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

bool TXRStream::AddGroupByName(std::string_view name, std::string_view data, bool raise,
                               IXWorker* progress) {
  TMemoryStream bytes;
  bytes.Assign(data);
  return AddGroupByName(name, &bytes, raise, progress);
}

bool TXRStream::BeginHeaderByName(std::string_view name, uint32_t headerKind, uint16_t count,
                                  bool raise, IXWorker* progress) {
  // Current changes even when the name is unknown; it then becomes null, so the header is refused.
  SelectGroup(name);
  const bool ok =
      groups_.Current != nullptr && BeginHeader(groups_.Current->ID, headerKind, progress, count);
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

bool TXRStream::WriteResource(int32_t id, TStream& stream, bool raise, IXWorker* progress) {
  // The whole stream is written, counting from position 0, whatever its current position.
  const bool ok = AddResource(id, stream, progress, stream.Size(), 0);
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

bool TXRStream::WriteStringResource(int32_t id, std::string_view text, bool raise,
                                    IXWorker* progress) {
  // The host's 8-bit code page is UTF-8: the text's bytes go as they are.
  TMemoryStream bytes;
  bytes.Assign(text);
  return WriteResource(id, bytes, raise, progress);
}

bool TXRStream::WriteHeaderWithStream(std::string_view name, uint32_t headerKind, TStream& stream,
                                      int32_t id, bool raise, IXWorker* progress) {
  // Beginning and ending the header weigh 10 % each, the resource 80 %.
  auto step = [progress](uint32_t percent, auto&& body) {
    // Each step's progress share lives exactly as long as its body.
    TXProgressPart part(progress, percent);
    return body();
  };
  // The && chain stops at the first failing step, so later steps and their progress parts never
  // run.
  const bool ok =
      step(10, [&] { return BeginHeaderByName(name, headerKind, 1, false, progress); }) &&
      step(80, [&] { return WriteResource(id, stream, false, progress); }) &&
      step(10, [&] { return EndHeader(progress); });
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

bool TXRStream::ReadResourceByIndex(std::string_view name, int headerIndex, uint16_t index,
                                    TStream& dest, bool raise, IXWorker* progress) {
  SelectGroup(name);
  TXRGroupObject* group = groups_.Current;
  const bool ok =
      group != nullptr && headerIndex >= 0 &&
      headerIndex < static_cast<int>(group->Headers.size()) &&
      ReadResource(*group->Headers[static_cast<size_t>(headerIndex)], index, progress, dest);
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

bool TXRStream::ReadStringResource(std::string_view name, int headerIndex, uint16_t index,
                                   std::string& text, bool raise, IXWorker* progress) {
  TMemoryStream bytes;
  // On failure `text` keeps its earlier content.
  if (!ReadResourceByIndex(name, headerIndex, index, bytes, raise, progress)) return false;
  text.assign(bytes.AsText());
  return true;
}

bool TXRStream::ReadResourceByID(std::string_view name, int32_t id, uint16_t index, int headerIndex,
                                 TStream& dest, bool raise, IXWorker* progress) {
  SelectGroup(name);
  TXRGroupObject* group = groups_.Current;
  const TXRHeaderObject* header = nullptr;
  if (group != nullptr && headerIndex >= 0 &&
      headerIndex < static_cast<int>(group->Headers.size())) {
    header = group->Headers[static_cast<size_t>(headerIndex)].get();
  }
  // The sign only marks a compressed resource, so 7 matches a stored -7. Widening to 64 bits lets
  // the smallest int32 be negated: -(-2147483648) becomes 2147483648.
  const auto magnitude = [](int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : int64_t{v}; };
  const bool matches = header != nullptr && index < header->Count &&
                       magnitude(header->Table[index].ID) == magnitude(id);
  if (!matches) return CheckResultKeep(false, kErrRead, 0, raise);
  return ReadResourceByIndex(name, headerIndex, index, dest, raise, progress);
}

// --- TXQStream -------------------------------------------------------------

void TXQStream::SetSignature(uint32_t base) {
  sigBase_ = base;
  // Each signature is a fixed high part plus the same base, so a container written with one base
  // fails the signature checks of a reader set to another.
  sigFile_ = kFileHigh + base;
  sigLink_ = kLinkHigh + base;
  sigGroup_ = kGroupHigh + base;
  sigHeader_ = kHeaderHigh + base;
  sigEnd_ = kEndHigh + base;
}

bool TXQStream::ReadStructure(IXWorker* progress) {
  if (!ReadFileHeader()) return false;
  // The first link record sits right behind the file header, and the chain is followed from there.
  tail_ = kFirstLinkOffset;
  endSeen_ = false;
  damaged_ = false;
  try {
    const int64_t size = stream_->Size();
    // The scan ends at an end record, at a link with next 0, or at the end of the stream,
    // whichever comes first.
    while (base_ + tail_ < size) {
      uint8_t link[kLinkSize];
      ReadAt(tail_, link, kLinkSize);
      const uint32_t sig = GetU32(link);
      if (sig == sigEnd_) {
        endSeen_ = true;
        break;
      }
      if (sig != sigLink_) RaiseError(kErrSignature);
      const int64_t next = GetI64(link + 8);
      // A next of 0 ends the chain before the link's CRC is checked.
      if (next == 0) break;
      if (GetU32(link + 4) != CrcOfBuffer(link + 8, 8)) RaiseError(kErrSignature);
      // A link must move forward past itself and a record signature, or the
      // scan could run in circles.
      if (next < tail_ + kLinkSize + 8) RaiseError(kErrScan);
      // The record lies between this link and the offset the link names, which bounds its size.
      ReadRecord(tail_ + kLinkSize, next, progress);
      tail_ = next;
    }
  } catch (const std::exception&) {
    // Groups and headers read before the damage stay in groups_; only this flag and the false
    // result tell the caller.
    damaged_ = true;
    RecordErrorIfNone(kErrScan);
    return false;
  }
  // A chain that simply runs out without an end record still counts as read; only an error code is
  // left.
  if (!endSeen_) RecordErrorIfNone(kErrNoEndRecord);
  return true;
}

void TXQStream::ReadRecord(int64_t offset, int64_t next, IXWorker* progress) {
  uint8_t head[8];
  // head holds the record's signature and the CRC of its body.
  ReadAt(offset, head, 8);
  const uint32_t sig = GetU32(head);
  if (sig == sigGroup_) {
    uint8_t body[kGroupBodySize];
    ReadAt(offset + 8, body, kGroupBodySize);
    if (GetU32(head + 4) != CrcOfBuffer(body, kGroupBodySize)) RaiseError(kErrSignature);
    auto group = std::make_unique<TXQGroupObject>();
    group->DecodeBody(body);
    group->Position = offset;
    group->Loaded = true;
    // The data must fit between the group record and the next link: with 100 bytes there, a
    // DataSize of 101 is refused.
    if (group->DataSize < 0 || group->DataSize > next - offset - kGroupRecordSize) {
      RaiseError(kErrRead);
    }
    // Position 0 marks a placeholder from GroupForHeader: real records start behind the file
    // header, never at 0.
    TXRGroupObject* target = groups_.FindByID(group->ID);
    if (target == nullptr) {
      target = &groups_.Add(std::move(group));
    } else if (target->Position == 0) {
      // A placeholder made for headers seen before their group: fill it.
      target->Position = group->Position;
      // The placeholder keeps the headers already attached to it; only the record's fields are
      // copied in.
      target->Loaded = true;
      target->DataCRC = group->DataCRC;
      target->NameArea = group->NameArea;
      target->DataSize = group->DataSize;
    } else {
      return;  // a second group with a known ID: the first one wins
    }
    // Group data is always read as compressed, matching AddGroup, which writes it at level 2.
    ReadGroupData(*target, offset, progress);
    return;
  }
  if (sig == sigHeader_) {
    uint8_t body[kHeaderBodySize];
    ReadAt(offset + 8, body, kHeaderBodySize);
    if (GetU32(head + 4) != CrcOfBuffer(body, kHeaderBodySize)) RaiseError(kErrSignature);
    auto header = std::make_unique<TXQHeaderObject>();
    header->DecodeBody(body);
    header->Position = offset;
    header->Loaded = true;
    // Count is 16-bit, so the table holds at most 65535 entries, and it must fit in front of the
    // next link.
    const int64_t tableSize = kResRecSize * header->Count;
    if (tableSize > next - offset - kHeaderRecordSize) RaiseError(kErrRead);
    std::vector<uint8_t> table(static_cast<size_t>(tableSize));
    ReadAt(offset + kHeaderRecordSize, table.data(), tableSize);
    // The table has its own CRC, stored in the body, besides the body's CRC.
    if (header->TableCRC != CrcOfBuffer(table.data(), tableSize)) RaiseError(kErrSignature);
    header->DecodeTable(table.data());
    // The header joins its group, or a placeholder when its group record has not been seen yet.
    GroupForHeader(header->GroupID).Headers.push_back(std::move(header));
  }
  // Any other record is ignored.
}

void TXQStream::ReadGroupData(TXRGroupObject& group, int64_t offset, IXWorker* progress) {
  if (!ReadCrcBlockToStream(*stream_, group.Data, true, group.DataSize,
                            base_ + offset + kGroupRecordSize, group.DataCRC, true, progress)) {
    RaiseError(kErrRead);
  }
}

void TXQStream::WriteGroupRecord(TXRGroupObject& group, TStream& compressedData) {
  uint8_t rec[kGroupRecordSize];
  EncodeGroupRecord(group, rec);
  WriteAt(group.Position, rec, kGroupRecordSize);
  // WriteAt leaves the position behind the record, so the compressed data lands directly after it.
  if (group.DataSize > 0) stream_->CopyFrom(compressedData, 0);
}

bool TXQStream::AddGroup(uint32_t id, std::string_view name, IXWorker* progress, TStream* data) {
  // A container opened without omWrite refuses before any error is recorded.
  if (!IsWritable()) return false;
  return GuardedOperation(kErrWrite, false, [&] {
    auto group = std::make_unique<TXQGroupObject>();
    group->Loaded = true;
    // An end record goes at the tail first, so a write that stops halfway still leaves a chain
    // whose scan stops at that end record.
    WriteEndRecord(tail_);
    group->Position = tail_ + kLinkSize;
    group->ID = id;
    group->SetName(name);
    if (data != nullptr) group->Data.LoadFromStream(*data);
    TMemoryStream compressed;
    TXBlockInfo block;
    // The data is compressed into memory first, because its CRC and stored size belong in the
    // group record written in front of it.
    if (!WriteCrcBlockFromMemory(compressed, group->Data, 2, block, true, progress)) {
      RaiseError(kErrWrite);
    }
    group->DataCRC = block.Crc;
    group->DataSize = block.StoredSize;
    WriteGroupRecord(*group, compressed);
    const int64_t next = Here();
    // Only now is the old end record at the tail turned into a link to the new end, which makes
    // the group part of the chain.
    WriteLinkRecord(tail_, next);
    tail_ = next;
    WriteEndRecord(tail_);
    // The group enters the list only after every write has succeeded.
    groups_.Add(std::move(group));
    return true;
  });
}

void TXQStream::WriteHeaderRecord(TXRHeaderObject& header) {
  // The table is encoded before the body because the body carries the table's CRC.
  const std::vector<uint8_t> table = header.EncodeTable();
  header.TableCRC = CrcOfBuffer(table.data(), static_cast<int64_t>(table.size()));
  std::vector<uint8_t> rec(static_cast<size_t>(kHeaderRecordSize) + table.size());
  uint8_t* body = rec.data() + 8;
  header.EncodeBody(body);
  PutU32(rec.data(), sigHeader_);
  PutU32(rec.data() + 4, CrcOfBuffer(body, kHeaderBodySize));
  if (!table.empty()) std::memcpy(rec.data() + kHeaderRecordSize, table.data(), table.size());
  WriteAt(header.Position, rec.data(), static_cast<int64_t>(rec.size()));
}

bool TXQStream::BeginHeader(uint32_t groupID, uint32_t headerKind, IXWorker* progress,
                            uint16_t count) {
  (void)progress;
  // Only one header is written at a time.
  if (!IsWritable() || writing_ != nullptr) return false;
  return GuardedOperation(kErrWrite, false, [&] {
    WriteEndRecord(tail_);
    auto header = std::make_unique<TXQHeaderObject>();
    header->Position = tail_ + kLinkSize;
    header->Loaded = true;
    header->GroupID = groupID;
    header->HeaderKind = headerKind;
    header->Count = count;
    // The zeroed table reserves room for count entries; the resources are written behind it, from
    // the position WriteHeaderRecord leaves.
    header->Table.assign(count, TXRResRec{});
    WriteHeaderRecord(*header);
    // Until EndHeader links it, the header sits behind the end record at the tail, and a scan does
    // not see it.
    writing_ = std::move(header);
    written_ = 0;
    return true;
  });
}

bool TXQStream::AddResourceBlock(int32_t id, const std::function<bool(int, TXBlockInfo&)>& write) {
  if (!IsWritable() || writing_ == nullptr || written_ >= writing_->Count) return false;
  // The slot is used up even when the write below fails, so a later call fills the next slot.
  TXRResRec& entry = writing_->Table[written_++];
  entry.ID = id;
  TXBlockInfo block;
  // Negative IDs are compressed at the current level; zero and positive IDs are stored as they
  // are, at level 0.
  const bool ok = write(id < 0 ? level_ : 0, block);
  entry.CRC = block.Crc;
  entry.Size = block.StoredSize;
  return CheckResultKeep(ok, kErrWrite);
}

bool TXQStream::AddResourceFromBuffer(int32_t id, const void* buffer, IXWorker* progress,
                                      int32_t size) {
  return AddResourceBlock(id, [&](int level, TXBlockInfo& block) {
    return WriteCrcBlockFromBuffer(*stream_, buffer, size, level, block, false, progress);
  });
}

bool TXQStream::AddResource(int32_t id, TStream& source, IXWorker* progress, int64_t count,
                            int64_t start) {
  return AddResourceBlock(id, [&](int level, TXBlockInfo& block) {
    return WriteCrcBlockFromStream(*stream_, source, count, start, level, block, false, progress);
  });
}

bool TXQStream::EndHeader(IXWorker* progress) {
  (void)progress;
  if (!IsWritable() || writing_ == nullptr) return false;
  // The header is taken out before the writes, so a failed end still leaves no header open.
  std::unique_ptr<TXRHeaderObject> header = std::move(writing_);
  return GuardedOperation(kErrWrite, false, [&] {
    // The end of the last resource must be taken now, because WriteHeaderRecord moves the position
    // back to the header.
    const int64_t end = Here();
    // The record is written again, now with the IDs, CRCs and sizes that the resources filled in;
    // unused slots stay zero.
    WriteHeaderRecord(*header);
    WriteLinkRecord(tail_, end);
    tail_ = end;
    WriteEndRecord(tail_);
    GroupForHeader(header->GroupID).Headers.push_back(std::move(header));
    return true;
  });
}

bool TXQStream::ReadResource(const TXRHeaderObject& header, uint16_t index, IXWorker* progress,
                             TStream& dest) {
  if (!IsReadable() || index >= header.Count || index >= header.Table.size()) return false;
  // This is recorded even when the read below fails.
  lastReadCount_ = static_cast<int16_t>(header.Count);
  return GuardedOperation(kErrRead, false, [&] {
    const TXRResRec& entry = header.Table[index];
    const int64_t before = header.DataOffset(index);
    if (before < 0) RaiseError(kErrRead);
    // Resources lie behind the header record and its table, in table order; DataOffset gives how
    // far resource `index` lies past the table.
    const int64_t offset =
        header.Position + kHeaderRecordSize + kResRecSize * header.Count + before;
    // Negative IDs were stored compressed, so they are decompressed on the way out.
    return ReadCrcBlockToStream(*stream_, dest, entry.ID < 0, entry.Size, base_ + offset, entry.CRC,
                                true, progress);
  });
}

bool TXQStream::ReadResourceToBuffer(const TXRHeaderObject& header, uint16_t index,
                                     IXWorker* progress, std::vector<uint8_t>& buffer) {
  TMemoryStream bytes;
  // On failure `buffer` is left as it was.
  if (!ReadResource(header, index, progress, bytes)) return false;
  const auto data = bytes.Bytes();
  buffer.assign(data.begin(), data.end());
  return true;
}

bool TXQStream::PositionAtTail() {
  append_ = true;
  // The tail starts at the stream's end. No group or header is read, so FindGroup finds nothing
  // and NewGroupID answers 1.
  tail_ = stream_->Size() - base_;
  // Only a stream that holds a file header and room for at least one record behind it is looked
  // at.
  if (tail_ >= kFirstLinkOffset + kLinkSize) {
    uint8_t last[kLinkSize];
    ReadAt(tail_ - kLinkSize, last, kLinkSize);
    const uint32_t sig = GetU32(last);
    // A closing end or link record is stepped back onto, so the next write overwrites it instead
    // of leaving it inside the chain.
    if (sig == sigEnd_ || sig == sigLink_) tail_ -= kLinkSize;
  }
  return ReadFileHeader();
}

bool TXQStream::OpenStreamForAppend(uint8_t flags, TStream& stream, bool raise, IXWorker* progress,
                                    int64_t base) {
  (void)progress;
  // omAppend is forced so that an empty stream gets a file header instead of failing.
  return OpenCommon(flags | omAppend, stream, raise, base, [this] { return PositionAtTail(); });
}

bool TXQStream::OpenFileForAppend(uint8_t flags, const std::filesystem::path& fileName, bool raise,
                                  IXWorker* progress, int64_t base) {
  return OpenFileCommon(flags | omAppend, fileName, raise, base, [&](TStream& s) {
    return OpenStreamForAppend(flags, s, false, progress, base);
  });
}

bool TXQStream::CopyTo(TStream& target, IXWorker* progress, bool raise) {
  (void)progress;
  if (!IsReadable()) return CheckResult(false, kErrRead, 0, raise);
  return GuardedOperation(kErrWrite, raise, [&] {
    std::vector<uint8_t> head(kFirstLinkOffset);
    // The file header is copied byte for byte, so the copy keeps the same info and signatures.
    ReadAt(0, head.data(), kFirstLinkOffset);
    target.SetPosition(0);
    target.WriteBuffer(head.data(), kFirstLinkOffset);
    auto link = [&](int64_t recordSize) {
      uint8_t rec[kLinkSize];
      // The target has no base: each link names the absolute target offset just behind the record
      // that follows the link.
      EncodeLinkRecord(rec, target.Position() + kLinkSize + recordSize);
      target.WriteBuffer(rec, kLinkSize);
    };
    auto copy = [&](int64_t offset, int64_t size) {
      stream_->SetPosition(base_ + offset);
      if (size > 0) target.CopyFrom(*stream_, size);
    };
    // Groups go in list order, each followed directly by its headers, so headers found before
    // their group come out behind it.
    for (int g = 0; g < groups_.Count(); ++g) {
      TXRGroupObject& group = groups_.Items(g);
      if (!group.Loaded || group.Deleted()) continue;
      if (group.Position == 0) {
        // Headers whose group record never appeared get a fresh, empty one.
        TXQGroupObject fresh;
        fresh.ID = group.ID;
        link(kGroupRecordSize);
        uint8_t rec[kGroupRecordSize];
        // The fresh record has no name and no data.
        EncodeGroupRecord(fresh, rec);
        target.WriteBuffer(rec, kGroupRecordSize);
      } else {
        link(kGroupRecordSize + group.DataSize);
        copy(group.Position, kGroupRecordSize + group.DataSize);
      }
      for (const auto& header : group.Headers) {
        if (!header->Loaded || header->Deleted()) continue;
        const int64_t size = header->TotalSize();
        if (size < 0) RaiseError(kErrRead);
        link(size);
        copy(header->Position, size);
      }
    }
    uint8_t end[kLinkSize];
    EncodeEndRecord(end);
    // An end record closes the rebuilt chain.
    target.WriteBuffer(end, kLinkSize);
    return true;
  });
}

}  // namespace vx
