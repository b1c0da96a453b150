// The data index: a list of named entries that say which resource of an
// object's header holds each piece of bulk data bound to the object (a
// stream, a text, a sub-object). Objects the filer stores can carry their
// header index and name through IXFilerable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/collection.h"
#include "core/localized.h"

namespace vx {

// Objects a filer stores can tell their header index in their group and the
// name stored with them; the filer sets the index after a save or a load.
class IXFilerable : public virtual IXInterface {
 public:
  virtual int32_t GetFilerIndex() const = 0;
  virtual void SetFilerIndex(int32_t index) = 0;
  virtual std::string GetFilerName() const = 0;
  virtual void SetFilerName(const std::string& name) = 0;
};

// Copies the index and name from another IXFilerable, for AssignFrom.
void CopyFilerable(const TPersistent* source, IXFilerable& dest);

// The index and name behind IXFilerable, shared by the persistent and the
// collection-item form.
class XFilerableFields : public virtual IXFilerable {
 public:
  int32_t GetFilerIndex() const override { return filerIndex_; }
  void SetFilerIndex(int32_t index) override { filerIndex_ = index; }
  std::string GetFilerName() const override { return filerName_; }
  void SetFilerName(const std::string& name) override { filerName_ = name; }

 protected:
  // Index -1 and no name, as after Clear.
  void ClearFilerFields() {
    filerIndex_ = -1;
    filerName_.clear();
  }

 private:
  int32_t filerIndex_ = -1;
  std::string filerName_;
};

class TXFilerablePersistent : public TXLocalizedPersistent, public XFilerableFields {
  VX_CLASS(TXFilerablePersistent, TXLocalizedPersistent)
 public:
  void Clear() override;
  bool AssignFrom(const TPersistent* source) override;
};

class TXFilerableItem : public TXLocalizedCollectionItem, public XFilerableFields {
  VX_CLASS(TXFilerableItem, TXLocalizedCollectionItem)
 public:
  void Clear() override;
  bool AssignFrom(const TPersistent* source) override;
};

// A piece of text a data index entry can be bound to: stored as a string
// resource.
class TXStringItem : public TPersistent {
  VX_CLASS(TXStringItem, TPersistent)
 public:
  TXStringItem() = default;
  std::string Text;
};

// One entry: its data lives in resource `Idx` of the object's header.
class TXDataIndexItem : public TXFilerableItem {
  VX_CLASS(TXDataIndexItem, TXFilerableItem)
 public:
  std::string Name;

  // The entry's display name is its Name.
  std::string DisplayName() const override { return Name; }
  void SetDisplayName(const std::string& name) override { Name = name; }

  int32_t Idx() const { return GetFilerIndex(); }
  void SetIdx(int32_t idx) { SetFilerIndex(idx); }
  std::string XFilter() const { return GetFilerName(); }
  void SetXFilter(const std::string& filter) { SetFilerName(filter); }

  // Run-time binding to the data object (not owned): a TStream, a
  // TXStringItem or any other persistent object.
  void Bind(TObject* data) {
    boundObject_ = data;
    bound_ = data != nullptr;
  }
  bool Bound() const { return bound_; }
  TObject* BoundObject() const { return boundObject_; }

  void Clear() override;

  static void Describe(ClassBuilder<TXDataIndexItem>& c) {
    c.Property("Name", &TXDataIndexItem::Name);
    c.Property("LgID", &TXDataIndexItem::LgID).Default(0);
    c.Property("Idx", &TXDataIndexItem::Idx, &TXDataIndexItem::SetIdx);
    c.Property("XFilter", &TXDataIndexItem::XFilter, &TXDataIndexItem::SetXFilter);
  }

 private:
  bool bound_ = false;
  TObject* boundObject_ = nullptr;
};

class TXDataIndexCollection : public TXCollection<TXDataIndexItem> {
  VX_CLASS(TXDataIndexCollection, TXCollection<TXDataIndexItem>)
 public:
  // The Idx given to the first entry.
  int32_t IndexBase = 0;

  // Appends an entry; its Idx is its position plus the index base.
  TXDataIndexItem& AddIndexEntry(std::string_view name, std::string_view xfilter = {},
                                 uint32_t lgID = 0);
  // The first entry whose Name equals `name` ignoring case, or -1.
  int IndexOfEntry(std::string_view name) const;
  // The Idx of that entry, or 0.
  int32_t IdxOf(std::string_view name) const;
};

class TXDataIndex : public TXFilerablePersistent {
  VX_CLASS(TXDataIndex, TXFilerablePersistent)
 public:
  std::unique_ptr<TXDataIndexCollection> DataIndex;
  bool Enabled = false;

  void Initialize() override { DataIndex = New<TXDataIndexCollection>(); }
  // Clears the entries, disables the index and sets LgID to 0.
  void Clear() override;

  TXDataIndexItem& AddIndexEntry(std::string_view name, std::string_view xfilter = {},
                                 uint32_t lgID = 0) {
    return DataIndex->AddIndexEntry(name, xfilter, lgID);
  }

  static void Describe(ClassBuilder<TXDataIndex>& c) {
    c.Property("LgID", &TXDataIndex::LgID).Default(0);
    c.Property("DataIndex", &TXDataIndex::DataIndex);
  }
};

// Registers the data index classes with the class registry.
void RegisterDataIndexClasses();

}  // namespace vx
