/*
 * Implements the stream object's life cycle: clearing, copying from another stream object, loading
 * from a stream or a file, and the binary properties through which its data is stored. Each load
 * clears first and clears again on failure, so a failed load leaves an empty object. The data is
 * held uncompressed in DataStream. DefineProperties picks the plain or the compressed form by the
 * Compressed flag, and the stream items hand their data to an owned stream object.
 */
#include "persist/stream_object.h"

#include <cctype>

#include "core/error.h"
#include "core/strings.h"
#include "persist/file_stream.h"
#include "persist/zstream.h"

namespace vx {

void TXStreamObject::Clear() {
  Inherited::Clear();
  DataClass.clear();
  DataStream.Clear();
  FileName.clear();
  Version.clear();
  Size = 0;
  TimeStamp = 0;
}

bool TXStreamObject::AssignFrom(const TPersistent* source) {
  if (source == this) return true;
  // Clearing comes before the type check, so a refused source still leaves this object empty.
  Clear();
  const auto* other = dynamic_cast<const TXStreamObject*>(source);
  if (other == nullptr) return false;
  DataStream.Assign(other->DataStream.Bytes());
  // Size is set after the inherited copy, which may bring the source's Size, so that it matches
  // the bytes actually copied.
  Inherited::AssignFrom(source);  // name, language and the published properties
  Size = DataStream.Size();
  return true;
}

bool TXStreamObject::LoadFromStream(std::string_view dataClass, TStream& stream) {
  Clear();
  try {
    DataClass = std::string(dataClass);
    // Only what lies after the stream's current position is taken: a size of 100 at position 30
    // copies 70 bytes.
    const int64_t count = stream.Size() - stream.Position();
    if (count > 0) DataStream.CopyFrom(stream, count);
    DataStream.SetPosition(0);
    Size = DataStream.Size();
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

bool TXStreamObject::LoadFromFile(const std::filesystem::path& fileName, bool keepFileName) {
  Clear();
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    DataStream.LoadFromStream(file);
    // extension() keeps the dot, so Photo.JPG gives .jpg.
    DataClass = LowerCase(fileName.extension().string());
    if (keepFileName) FileName = fileName.filename().string();
    Size = DataStream.Size();
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

void TXStreamObject::ReadData(TStream& stream) {
  DataStream.Clear();
  const int64_t count = stream.Size() - stream.Position();
  if (count > 0) DataStream.CopyFrom(stream, count);
  DataStream.SetPosition(0);
}

void TXStreamObject::WriteData(TStream& stream) {
  const auto bytes = DataStream.Bytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TXStreamObject::ReadCompressedData(TStream& stream) {
  DataStream.Clear();
  // Counted first, through a small buffer: data that inflates beyond
  // kMaxInflatedSize fails the read (EInflateLimitError) before any of it is
  // held. Damage is left to the real pass, which keeps what came before it.
  const int64_t start = stream.Position();
  try {
    TXZDecompressionStream z(stream, 0, nullptr);
    z.CountToEnd();
  } catch (const EInflateLimitError&) {
    // Only the size limit aborts the read. Any other counting error is left for the second pass to
    // meet.
    throw;
  } catch (const std::exception&) {
  }
  // This rewinds so that the real pass starts where the counting pass did.
  stream.SetPosition(start);
  try {
    TXZDecompressionStream z(stream, 0, nullptr);
    z.DecompressTo(DataStream);
  } catch (const std::exception&) {
    // Ends quietly at the first decompression error; what came stays.
  }
  DataStream.SetPosition(0);
}

void TXStreamObject::WriteCompressedData(TStream& stream) {
  const auto bytes = DataStream.Bytes();
  try {
    TXZCompressionStream z(stream, zcDefault, 0, nullptr);
    z.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    z.Finish();
  } catch (const std::exception&) {
    // A compression failure is recorded only when no error is recorded yet, and it is not raised.
    RecordErrorIfNone(kErrWrite, 0, "compressed stream object data");
  }
}

void TXStreamObject::DefineProperties(TXPropertyFiler& filer) {
  // Both readers are always registered, so either form can be read. The last argument decides
  // which one, if any, is written, and Compressed makes that choice exclusive.
  const bool hasData = storeData_ && !IsEmpty();
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
      hasData && !Compressed);
  filer.DefineBinaryProperty(
      "CData", [this](TStream& s) { ReadCompressedData(s); },
      [this](TStream& s) { WriteCompressedData(s); }, hasData && Compressed);
}

void TXCustomSizeStreamObject::Clear() {
  Inherited::Clear();
  Width = 0;
  Height = 0;
}

void TXCustomStreamItem::Clear() {
  Inherited::Clear();
  // Data is created in Initialize, and Clear relies on it existing.
  Data->Clear();
}

bool TXCustomStreamItem::AssignFrom(const TPersistent* source) {
  // A stream object source is copied into Data, and then the inherited copy runs too.
  if (const auto* object = dynamic_cast<const TXStreamObject*>(source)) Data->Assign(object);
  return Inherited::AssignFrom(source);
}

void RegisterStreamObjectClasses() {
  RegisterClass(TXStreamObject::StaticClass());
  RegisterClass(TXCustomSizeStreamObject::StaticClass());
  RegisterClass(TXStreamItem::StaticClass());
  RegisterClass(TXStreamBox<>::StaticClass());
}

}  // namespace vx
