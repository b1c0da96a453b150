// Filer groups: each maps one part of an object graph onto one named group of
// a container. The group's root object is stored as header 0, each member of
// its items collection (a collection, an object list or a component list) as
// one further header; bulk data bound through a data index travels as extra
// resources of the object's header.
//
// Root header (kind 3): 0 the root as XML (-3), 1 the data index as XML (-6,
// when saved), 2.. one resource per index entry. Item header (kind 4): 0 the
// item's name (-1), 1 the item as XML (-4 collection item, -5 component, -3
// other object), 2 the item's data index (-6), 3.. its indexed data. Indexed
// data: -2 a stream, -1 a text, -3 an object as XML.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/string_list.h"
#include "core/xset.h"
#include "persist/container.h"
#include "persist/data_index.h"
#include "persist/filer.h"

namespace vx {

class IXWorker;

// Load and save options: bit numbers 1 .. 5.
using TXFilerGroupOptions = XSet<uint8_t, 32>;

class TXFilerGroup : public TPersistent {
  VX_CLASS(TXFilerGroup, TPersistent)
 public:
  TXFilerGroup() = default;

  TXFiler* Filer = nullptr;  // not owned
  std::string Name;          // the container group's name
  TObject* Root = nullptr;   // not owned; may be absent
  TObject* Items = nullptr;  // not owned: a collection, object list or component list
  TStringList ItemFilter;    // names of the items to load; empty loads all
  // Load: 1 root object, 2 the root's indexed data, 4 each item's indexed data.
  TXFilerGroupOptions LoadOptions{1, 2, 3, 4};
  // Save: 1 the root, 2 the root's data index, 3 the root's SetStoreData
  // value, 4 each item's data index, 5 each item's SetStoreData value.
  TXFilerGroupOptions SaveOptions{1, 3, 5};

  // Hooks; true unless a descendant decides otherwise.
  virtual bool RootStreamRead(TStream& stream, TObject* item) {
    (void)stream, (void)item;
    return true;
  }
  virtual bool ObjectStreamWritten(TStream& stream, bool isItem) {
    (void)stream, (void)isItem;
    return true;
  }
  virtual void ClearHook() {}
  virtual bool BeforeLoadRoot() { return true; }
  virtual bool AfterLoadRoot() { return true; }
  virtual bool PrepareRoot() { return true; }
  virtual bool AfterLoadItem(TObject& item) {
    (void)item;
    return true;
  }
  virtual bool PrepareItem(TObject& item) {
    (void)item;
    return true;
  }
  virtual bool AfterLoadGroup() { return true; }
  virtual void BeforeSaveGroup() {}

  // Empties the items collection (collection or object list).
  void ClearItems();
};

class TXRStreamFilerGroup : public TXFilerGroup {
  VX_CLASS(TXRStreamFilerGroup, TXFilerGroup)
 public:
  TXRStreamFilerGroup();

  uint32_t RootHeaderKind = 3;
  uint32_t ItemHeaderKind = 4;
  int FirstRootDataIndex = 2;
  int FirstItemDataIndex = 3;
  int ResourceCount = 0;  // of the header being built
  std::unique_ptr<TXDataIndex> DataIndex;

  bool PrepareRoot() override;
  bool PrepareItem(TObject& item) override;

  // Binding and building the data index.
  virtual void BindRootData() {}
  virtual void AddRootData() {}
  virtual bool SaveCustomRootData(TXDataIndexItem& entry) {
    (void)entry;
    return true;
  }
  virtual void BindItemData(TObject& item) { (void)item; }
  virtual void AddItemData(TObject& item) { (void)item; }
  virtual bool SaveCustomItemData(TObject& item, TXDataIndexItem& entry) {
    (void)item, (void)entry;
    return true;
  }

  virtual bool LoadRootData(TXRStream& c, IXWorker* progress);
  virtual bool LoadRoot(TXRStream& c, IXWorker* progress);
  virtual bool SaveRootData(TXRStream& c, IXWorker* progress);
  virtual bool SaveRoot(TXRStream& c, IXWorker* progress);
  virtual bool LoadItemData(TObject& item, TXRStream& c, IXWorker* progress, int headerIndex);
  virtual bool SaveItemData(TObject& item, TXRStream& c, IXWorker* progress);

  bool LoadGroup(TXRStream& c, IXWorker* progress);
  // The loaded item, or null when it failed or was filtered out (error -1).
  TObject* LoadItem(TXRStream& c, IXWorker* progress, int headerIndex);
  TObject* LoadItemWithData(TXRStream& c, IXWorker* progress, int headerIndex);
  bool SaveGroup(TXRStream& c, IXWorker* progress);
  bool SaveItem(TObject& item, TXRStream& c, IXWorker* progress);

 private:
  // Prepares the index of a root or an item: resource count, index base and
  // whether entries are added.
  bool PrepareIndex(int firstIndex, uint8_t saveBit);
  bool LoadRootObject(TXRStream& c, IXWorker* progress);
  // Reads the index stored at `index` of `header`: true when it was read or
  // is not stored (nothing bound), false when a stored index is damaged.
  bool ReadIndex(TXRStream& c, int header, uint16_t index);
  bool StoresIndex(TXRStream& c, int header, uint16_t index) const;
  bool LoadIndexedData(TXRStream& c, int header, IXWorker* progress);
  bool SaveIndexedData(TXRStream& c, IXWorker* progress, TObject* item);
  void RemoveItem(TObject* item);
};

// The group of stream items: each item's "Data" entry is bound to the item's
// data stream.
class TXRStreamItemsFilerGroup : public TXRStreamFilerGroup {
  VX_CLASS(TXRStreamItemsFilerGroup, TXRStreamFilerGroup)
 public:
  TXRStreamItemsFilerGroup();
  void AddItemData(TObject& item) override;
  void BindItemData(TObject& item) override;
};

// Creates a group of class G for the filer and appends it to its list.
template <class G>
G& AddFilerGroup(TXFiler& filer, TObject* items, TObject* root, std::string_view name = {}) {
  auto group = std::make_unique<G>();
  if (!name.empty()) group->Name = std::string(name);
  group->Root = root;
  group->Items = items;
  group->Filer = &filer;
  G& ref = *group;
  filer.Groups().push_back(std::move(group));
  return ref;
}

}  // namespace vx
