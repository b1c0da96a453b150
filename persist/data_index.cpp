/*
 * Gives persistent objects and collection items a filer index and name, which are cleared and
 * copied along with the rest of their state. Builds a collection of named data-index entries, each
 * with its own Idx, and registers the three data-index classes.
 */
#include "persist/data_index.h"

#include "core/strings.h"

namespace vx {

void CopyFilerable(const TPersistent* source, IXFilerable& dest) {
  // A source that does not implement IXFilerable leaves dest's filer fields unchanged.
  if (const auto* other = dynamic_cast<const IXFilerable*>(source)) {
    dest.SetFilerIndex(other->GetFilerIndex());
    dest.SetFilerName(other->GetFilerName());
  }
}

void TXFilerablePersistent::Clear() {
  Inherited::Clear();
  ClearFilerFields();
}

bool TXFilerablePersistent::AssignFrom(const TPersistent* source) {
  // The filer fields are copied before the inherited assignment runs.
  CopyFilerable(source, *this);
  return Inherited::AssignFrom(source);
}

void TXFilerableItem::Clear() {
  Inherited::Clear();
  ClearFilerFields();
}

bool TXFilerableItem::AssignFrom(const TPersistent* source) {
  CopyFilerable(source, *this);
  return Inherited::AssignFrom(source);
}

void TXDataIndexItem::Clear() {
  Inherited::Clear();
  Name.clear();
  Bind(nullptr);
}

TXDataIndexItem& TXDataIndexCollection::AddIndexEntry(std::string_view name,
                                                      std::string_view xfilter, uint32_t lgID) {
  TXDataIndexItem& entry = Add();
  entry.Name = std::string(name);
  entry.SetXFilter(std::string(xfilter));
  entry.LgID = lgID;
  // Idx is the entry's position offset by IndexBase. With IndexBase 1, the third entry (Index 2)
  // gets Idx 3.
  entry.SetIdx(entry.Index() + IndexBase);
  return entry;
}

int TXDataIndexCollection::IndexOfEntry(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    // Names are not kept unique, so the first entry that SameText matches wins.
    if (SameText(Items(i).Name, name)) return i;
  }
  return -1;
}

int32_t TXDataIndexCollection::IdxOf(std::string_view name) const {
  const int i = IndexOfEntry(name);
  // A missing name gives 0.
  return i < 0 ? 0 : Items(i).Idx();
}

void TXDataIndex::Clear() {
  Inherited::Clear();
  // DataIndex may be null, in which case only the flags are reset.
  if (DataIndex) DataIndex->Clear();
  Enabled = false;
  LgID = 0;
}

void RegisterDataIndexClasses() {
  RegisterClass(TXDataIndex::StaticClass());
  RegisterClass(TXDataIndexItem::StaticClass());
  RegisterClass(TXDataIndexCollection::StaticClass());
}

}  // namespace vx
