// Stream objects: persistent objects carrying one block of binary data (a
// file, an image, a word table) with a few descriptive properties, in a form
// the object document and the filers can store; stream items and
// collections of them; and the stream box component.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/localized.h"
#include "core/object_list.h"
#include "persist/data_storable.h"
#include "persist/memory_stream.h"

namespace vx {

class TXStreamObject : public TXLocalizedPersistent, public virtual IXDataStorable {
  VX_CLASS(TXStreamObject, TXLocalizedPersistent)
 public:
  bool Compressed = false;
  std::string DataClass;     // image class name, or a file's extension with its dot
  TMemoryStream DataStream;  // the data, always uncompressed in memory
  std::string FileName;
  std::string Version;
  int64_t Size = 0;      // data size as last loaded or assigned
  double TimeStamp = 0;  // date-time

  void SetStoreData(bool value) override { storeData_ = value; }
  bool StoreData() const { return storeData_; }

  void Clear() override;
  bool IsEmpty() const override { return DataStream.Bytes().empty(); }
  // From a stream object: the data and every property, Size set to the data's
  // size. Anything else is refused (after clearing, as the protocol says).
  bool AssignFrom(const TPersistent* source) override;

  // Clear, then the stream's content from its current position.
  bool LoadFromStream(std::string_view dataClass, TStream& stream);
  // Clear, then the file's bytes, DataClass = its extension in lower case
  // with the dot; with `keepFileName` the file's name goes to FileName.
  bool LoadFromFile(const std::filesystem::path& fileName, bool keepFileName = false);

  // The data as plain bytes, and as a zlib stream at the default level.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  // Decompresses until nothing more comes or an error occurs; what was
  // decompressed before an error stays. Data that inflates beyond
  // kMaxInflatedSize raises EInflateLimitError and leaves nothing, so that
  // the document holding it fails to read.
  void ReadCompressedData(TStream& stream);
  void WriteCompressedData(TStream& stream);

  // "Data" (plain) or "CData" (compressed), present when the data stored
  // flag is set and there is data.
  void DefineProperties(TXPropertyFiler& filer) override;

  static void Describe(ClassBuilder<TXStreamObject>& c) {
    c.Property("Name", &TXStreamObject::GetName, &TXStreamObject::SetName).NotCopied();
    c.Property("Compressed", &TXStreamObject::Compressed);
    c.Property("DataClass", &TXStreamObject::DataClass);
    c.Property("DataStream", &TXStreamObject::DataStream).Stored(&TXStreamObject::StoreData);
    c.Property("FileName", &TXStreamObject::FileName);
    c.Property("Version", &TXStreamObject::Version);
    c.Property("Size", &TXStreamObject::Size);
    c.Property("TimeStamp", &TXStreamObject::TimeStamp);
  }

 private:
  bool storeData_ = true;
};

// A stream object for image data.
class TXCustomSizeStreamObject : public TXStreamObject {
  VX_CLASS(TXCustomSizeStreamObject, TXStreamObject)
 public:
  int32_t Width = 0;
  int32_t Height = 0;

  void Clear() override;

  static void Describe(ClassBuilder<TXCustomSizeStreamObject>& c) {
    c.Property("Width", &TXCustomSizeStreamObject::Width);
    c.Property("Height", &TXCustomSizeStreamObject::Height);
  }
};

// A collection item holding one owned stream object.
class TXCustomStreamItem : public TXLocalizedCollectionItem, public virtual IXDataStorable {
  VX_CLASS(TXCustomStreamItem, TXLocalizedCollectionItem)
 public:
  std::unique_ptr<TXStreamObject> Data;

  void Initialize() override { Data = New<TXStreamObject>(); }
  void SetStoreData(bool value) override { Data->SetStoreData(value); }
  void Clear() override;
  bool IsEmpty() const override { return Data->IsEmpty(); }
  // A stream item copies its Data; a stream object is copied into Data.
  bool AssignFrom(const TPersistent* source) override;

  static void Describe(ClassBuilder<TXCustomStreamItem>& c) {
    c.Property("Name", &TXCustomStreamItem::DisplayName, &TXCustomStreamItem::SetDisplayName)
        .NotCopied();
    c.Property("Data", &TXCustomStreamItem::Data);
  }
};

class TXStreamItem : public TXCustomStreamItem {
  VX_CLASS(TXStreamItem, TXCustomStreamItem)
};

template <class T = TXStreamItem>
class TXStreamCollection : public TXLocalizedCollection<T> {
  static_assert(std::is_base_of_v<TXCustomStreamItem, T>, "stream collections hold stream items");
  VX_CLASS(TXStreamCollection, TXLocalizedCollection<T>)
};

// A component with one owned stream object, for placing a block of data on a
// form or data module.
template <class T = TXStreamObject>
class TXStreamBox : public TXComponent {
  static_assert(std::is_base_of_v<TXStreamObject, T>, "stream boxes hold stream objects");
  VX_CLASS(TXStreamBox, TXComponent)
 public:
  TXStreamBox() : Data(New<T>()) {}
  std::unique_ptr<T> Data;

  static void Describe(ClassBuilder<TXStreamBox>& c) { c.Property("Data", &TXStreamBox::Data); }
};

// Registers the stream object classes with the class registry.
void RegisterStreamObjectClasses();

}  // namespace vx
