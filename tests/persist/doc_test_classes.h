// A small hierarchy for the object document tests: every property kind, an
// interface implemented by an object, a collection, an object list and a
// binary property.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/class_info.h"
#include "core/collection.h"
#include "core/object_list.h"
#include "core/persistent.h"
#include "core/string_list.h"
#include "core/xset.h"
#include "persist/memory_stream.h"

namespace vx::test {

// The name list follows the enumerator order, so index 0 names dkPlain and index 2 names dkOdd;
// adding or reordering an enumerator without changing this list makes names and values disagree.
enum TXDocKind : uint8_t { dkPlain, dkFancy, dkOdd };
inline const TXEnumType& DescribeEnum(TXDocKind) {
  // A function-local static is built on the first call and the same object is returned by
  // reference on every later call.
  static const TXEnumType type{"TXDocKind", {"dkPlain", "dkFancy", "dkOdd"}};
  return type;
}
using TXDocKinds = XSet<TXDocKind, 8>;

class TXDocPart : public TXPersistent {
  VX_CLASS(TXDocPart, TXPersistent)
 public:
  int32_t Width = 0;
  std::string Label;
  // Clear sets Width to 5, the value Describe registers as its default, so a cleared part matches
  // the declared default even though a newly constructed part starts at 0.
  void Clear() override {
    Width = 5;
    Label.clear();
  }
  static void Describe(ClassBuilder<TXDocPart>& c) {
    c.Property("Width", &TXDocPart::Width).Default(5);
    c.Property("Label", &TXDocPart::Label);
  }
};

// Describe registers only Span; the inherited Label is still read into a wide part, as the object
// component tests show.
class TXDocWidePart : public TXDocPart {
  VX_CLASS(TXDocWidePart, TXDocPart)
 public:
  int32_t Span = 0;
  static void Describe(ClassBuilder<TXDocWidePart>& c) {
    c.Property("Span", &TXDocWidePart::Span).Default(0);
  }
};

class IXDocTagged : public virtual IXInterface {
 public:
  virtual std::string Tag() const = 0;
};

// Tag returns the published Label, so reading a label through the IXDocTagged interface and
// through the property gives the same text.
class TXDocTag : public TXManagedPersistent, public IXDocTagged {
  VX_CLASS(TXDocTag, TXManagedPersistent)
 public:
  std::string Label;
  std::string Tag() const override { return Label; }
  static void Describe(ClassBuilder<TXDocTag>& c) { c.Property("Label", &TXDocTag::Label); }
};

// Idx has no default, while Text relies on whatever the property builder decides for strings.
class TXDocItem : public TXCollectionItem {
  VX_CLASS(TXDocItem, TXCollectionItem)
 public:
  int32_t Idx = 0;
  std::string Text;
  static void Describe(ClassBuilder<TXDocItem>& c) {
    c.Property("Idx", &TXDocItem::Idx);  // no default: always written
    c.Property("Text", &TXDocItem::Text);
  }
};

class TXDocItems : public TXCollection<TXDocItem> {
  VX_CLASS(TXDocItems, TXCollection<TXDocItem>)
};

class TXDocParts : public TXObjectList<TXDocPart> {
  VX_CLASS(TXDocParts, TXObjectList<TXDocPart>)
};

// An object list whose members may be lists again: documents can nest it as
// deeply as they like.
class TXDocNest : public TXObjectList<TObject> {
  VX_CLASS(TXDocNest, TXObjectList<TObject>)
};

// Every scalar kind, a nested object, a string list, an interface, a stream
// (never written) and a binary property.
class TXDocBase : public TXNamedPersistent {
  VX_CLASS(TXDocBase, TXNamedPersistent)
 public:
  int32_t Count = 0;
  TXDocKind Kind = dkPlain;
  TXDocKinds Kinds;
  bool Enabled = false;
  uint32_t Flags = 0;
  double Ratio = 0;
  std::string Caption;
  int64_t Big = 0;
  uint64_t Huge = 0;
  std::unique_ptr<TXDocPart> Part;
  TStringList Notes;
  // Tagged does not own what it points at; AddTag keeps it aimed at OwnTag, and a second AddTag
  // destroys the earlier tag and moves Tagged to the new one.
  IXDocTagged* Tagged = nullptr;
  std::unique_ptr<TXDocTag> OwnTag;  // what Tagged points at, when set
  std::unique_ptr<TMemoryStream> Data;
  std::vector<uint8_t> Blob;

  // Part and Data are created here and not in Clear, so Clear leaves the nested part, the stream
  // and the tag in place.
  void Initialize() override {
    Part = New<TXDocPart>();
    Data = std::make_unique<TMemoryStream>("stream bytes are never written");
  }
  // Scalars, the set, Notes and Blob are reset; Part, Tagged, OwnTag and Data keep their objects.
  void Clear() override {
    Count = 0;
    Kind = dkPlain;
    Kinds = {};
    Enabled = false;
    Flags = 0;
    Ratio = 0;
    Caption.clear();
    Big = 0;
    Huge = 0;
    Notes.Clear();
    Blob.clear();
  }
  TXDocTag& AddTag() {
    OwnTag = New<TXDocTag>();
    Tagged = OwnTag.get();
    return *OwnTag;
  }
  // Blob has no published property; it is handled only through this binary property, with a
  // reader, a writer and a last argument that is true only when Blob holds bytes.
  void DefineProperties(TXPropertyFiler& filer) override {
    filer.DefineBinaryProperty(
        "Blob",
        [this](TStream& s) {
          // The vector is sized to the whole stream before ReadBuffer, so the read asks for
          // exactly as many bytes as the stream reports.
          Blob.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
        },
        [this](TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); },
        !Blob.empty());
  }

  static void Describe(ClassBuilder<TXDocBase>& c) {
    // Name goes through the getter and setter of the named base class and is marked NotCopied.
    c.Property("Name", &TXDocBase::GetName, &TXDocBase::SetName).NotCopied();
    c.Property("Count", &TXDocBase::Count).Default(0);
    c.Property("Kind", &TXDocBase::Kind).Default(dkPlain);
    // Default 0 for a set stands for the empty set, the state Clear restores with Kinds = {}.
    c.Property("Kinds", &TXDocBase::Kinds).Default(0);
    c.Property("Enabled", &TXDocBase::Enabled);  // no default: always written
    c.Property("Flags", &TXDocBase::Flags).Default(0);
    c.Property("Ratio", &TXDocBase::Ratio);
    c.Property("Caption", &TXDocBase::Caption);
    c.Property("Big", &TXDocBase::Big);
    c.Property("Huge", &TXDocBase::Huge);
    c.Property("Part", &TXDocBase::Part);
    c.Property("Notes", &TXDocBase::Notes);
    c.Property("Tagged", &TXDocBase::Tagged);
    c.Property("Data", &TXDocBase::Data);
  }
};

class TXDocSample : public TXDocBase {
  VX_CLASS(TXDocSample, TXDocBase)
 public:
  TXDocItems Items;
  TXDocParts Members;
  std::string Extra;
  static void Describe(ClassBuilder<TXDocSample>& c) {
    c.Property("Items", &TXDocSample::Items);
    c.Property("Members", &TXDocSample::Members);
    // Extra is stored only when IsExtraStored returns true.
    c.Property("Extra", &TXDocSample::Extra).Stored(&TXDocSample::IsExtraStored);
  }
  // The comparison is exact and case sensitive: only the text "secret" keeps Extra out of a
  // document.
  bool IsExtraStored() const { return Extra != "secret"; }
};

// Registers the classes documents name by their `type` or class name.
inline void RegisterDocTestClasses() {
  // Exactly these five classes are registered; the other classes in this header are not in the
  // list.
  for (const TXClass* cls :
       {&TXDocSample::StaticClass(), &TXDocPart::StaticClass(), &TXDocWidePart::StaticClass(),
        &TXDocTag::StaticClass(), &TXDocNest::StaticClass()}) {
    RegisterClass(*cls);
  }
}

}  // namespace vx::test
