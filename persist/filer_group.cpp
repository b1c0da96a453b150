/*
 * Moves a group's root object and its items between an object graph and one named group of a
 * resource container, one header per object. Saving selects or creates the group, writes the root
 * header and then one header per item. Each header holds the object as XML, optionally its data
 * index, and then one resource per index entry. Loading reads the root from header 0 and each
 * later header as an item; when the load options ask for it, it reads the stored index, lets the
 * descendant bind entries to live objects and fills them. DataIndex and ResourceCount are shared
 * state rebuilt for each header, so one header's steps must finish before the next begins.
 */
#include "persist/filer_group.h"

#include "core/error.h"
#include "core/object_list.h"
#include "persist/data_storable.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"
#include "persist/progress_part.h"
#include "persist/stream_object.h"

namespace vx {

namespace {

// Any other object, or null, counts as empty, so the save loop writes no items for it.
int ItemCount(TObject* items) {
  if (auto* c = dynamic_cast<TCollection*>(items)) return c->Count();
  if (auto* l = dynamic_cast<TXCustomObjectList*>(items)) return l->Count();
  return 0;
}

// SaveGroup calls this only for indexes below ItemCount, so Items is one of the two kinds. The
// reference dynamic_cast would otherwise throw std::bad_cast, which SaveGroup's catch turns into
// false.
TObject& ItemAt(TObject* items, int index) {
  if (auto* c = dynamic_cast<TCollection*>(items)) return c->Item(index);
  return dynamic_cast<TXCustomObjectList&>(*items).Item(index);
}

// The object as an XML object document in a fresh memory stream.
void WriteXml(TObject* obj, TMemoryStream& stream) {
  // A failed conversion raises the write error instead of returning, so the caller's try block
  // abandons the whole header.
  if (!ObjectToXML(obj, stream, false)) RaiseError(kErrWrite);
}

}  // namespace

void TXFilerGroup::ClearItems() {
  if (auto* c = dynamic_cast<TCollection*>(Items)) c->Clear();
  if (auto* l = dynamic_cast<TXCustomObjectList*>(Items)) l->Clear();
}

// Replaces the base save options: the stream group saves the root, the root's data index and each
// item's data index (bits 1, 2, 4). Bits 3 and 5 are off, so SetStoreData receives false for the
// root and for items.
TXRStreamFilerGroup::TXRStreamFilerGroup() : DataIndex(New<TXDataIndex>()) {
  SaveOptions = {1, 2, 4};
}

// The index is emptied and its base set to firstIndex, the first resource slot after the header's
// fixed resources. Entries may be added only when saveBit is in SaveOptions, and the result
// reports that.
bool TXRStreamFilerGroup::PrepareIndex(int firstIndex, uint8_t saveBit) {
  ResourceCount = firstIndex;
  DataIndex->Clear();
  DataIndex->Enabled = SaveOptions.Contains(saveBit);
  DataIndex->DataIndex->IndexBase = ResourceCount;
  return DataIndex->Enabled;
}

// ResourceCount ends as the header's total: FirstRootDataIndex fixed slots plus one per entry.
// Example: with the index disabled no entries are added and the count is 2; with three entries it
// is 5.
bool TXRStreamFilerGroup::PrepareRoot() {
  if (PrepareIndex(FirstRootDataIndex, 2)) AddRootData();
  ResourceCount = DataIndex->DataIndex->Count() + FirstRootDataIndex;
  return true;
}

// Same as PrepareRoot for an item header, with bit 4 and FirstItemDataIndex. Example: a
// streams-group item with its "Data" entry counts 3 + 1 = 4 resources (name, XML, index, data).
bool TXRStreamFilerGroup::PrepareItem(TObject& item) {
  if (PrepareIndex(FirstItemDataIndex, 4)) AddItemData(item);
  ResourceCount = DataIndex->DataIndex->Count() + FirstItemDataIndex;
  return true;
}

// --- saving -----------------------------------------------------------------

bool TXRStreamFilerGroup::SaveGroup(TXRStream& c, IXWorker* progress) {
  // A container that is not writable refuses the save outright; any error raised inside ends the
  // whole group with false.
  if (!c.IsWritable()) return false;
  try {
    c.SelectGroup(Name);
    BeforeSaveGroup();
    TXProgressPart part(progress, 100);
    part.SetSteps(static_cast<uint32_t>(ItemCount(Items) + 2));
    // When SelectGroup found no group of this name, one is added so that the headers written below
    // belong to it.
    if (c.Groups().Current == nullptr) c.AddGroupByName(Name, nullptr, true, progress);
    // The root header is written first, so it becomes header 0. LoadGroup relies on the same bit
    // to know that items start at header 1.
    if (SaveOptions.Contains(1)) {
      TXProgressPart step(progress);
      if (!SaveRoot(c, progress)) RaiseError(kErrWrite);
    }
    // Each item becomes one header in list order, and the first failing item aborts the rest.
    for (int i = 0; i < ItemCount(Items); ++i) {
      TXProgressPart step(progress);
      if (!SaveItem(ItemAt(Items, i), c, progress)) RaiseError(kErrWrite);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TXRStreamFilerGroup::SaveRoot(TXRStream& c, IXWorker* progress) {
  try {
    // Without a root object, an empty root header is still written.
    if (Root == nullptr) {
      TMemoryStream empty;
      return c.WriteHeaderWithStream(Name, RootHeaderKind, empty, 0, true, progress);
    }
    // AddRootData, called from PrepareRoot, may register entries, and the header's resource count
    // must be known before the header is begun.
    DataIndex->Clear();
    if (!PrepareRoot()) RaiseError(kErrWrite);
    // Bit 3 of SaveOptions decides the value passed to SetStoreData.
    if (auto* storable = dynamic_cast<IXDataStorable*>(Root)) {
      storable->SetStoreData(SaveOptions.Contains(3));
    }
    TMemoryStream xml;
    WriteXml(Root, xml);
    if (!ObjectStreamWritten(xml, false)) RaiseError(kErrWrite);
    // The header is begun with the count from PrepareRoot. Resources then follow in slot order:
    // the XML (-3), the index (-6) when enabled, then the indexed data.
    c.BeginHeaderByName(Name, RootHeaderKind, static_cast<uint16_t>(ResourceCount), true, progress);
    c.WriteResource(-3, xml, true, progress);
    if (DataIndex->Enabled) {
      TMemoryStream index;
      WriteXml(DataIndex.get(), index);
      c.WriteResource(-6, index, true, progress);
    }
    {
      TXProgressPart part(progress, 30);
      if (!SaveRootData(c, progress)) RaiseError(kErrWrite);
    }
    if (!c.EndHeader(progress)) RaiseError(kErrWrite);
    return true;
  } catch (const std::exception&) {
    // Records the write error only when the failing step has not already recorded one.
    RecordErrorIfNone(kErrWrite);
    return false;
  }
}

// Writes one resource per index entry, in index order, choosing the resource ID by the bound
// object's type. A stream is written as raw bytes (-2), a string item as text (-1), and another
// persistent object as XML (-3). Entries bound to anything else, or to nothing, go to
// SaveCustomItemData when item is given, else to SaveCustomRootData. A false result from either
// ends the save without recording an error.
bool TXRStreamFilerGroup::SaveIndexedData(TXRStream& c, IXWorker* progress, TObject* item) {
  try {
    for (int i = 0; i < DataIndex->DataIndex->Count(); ++i) {
      TXDataIndexItem& entry = DataIndex->DataIndex->Items(i);
      TObject* data = entry.BoundObject();
      if (auto* stream = dynamic_cast<TStream*>(data)) {
        c.WriteResource(-2, *stream, true, progress);
      } else if (auto* text = dynamic_cast<TXStringItem*>(data)) {
        c.WriteStringResource(-1, text->Text, true, progress);
      } else if (dynamic_cast<TPersistent*>(data) != nullptr) {
        TMemoryStream xml;
        WriteXml(data, xml);
        c.WriteResource(-3, xml, true, progress);
      } else if (!(item != nullptr ? SaveCustomItemData(*item, entry)
                                   : SaveCustomRootData(entry))) {
        return false;
      }
    }
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrWrite);
    return false;
  }
}

bool TXRStreamFilerGroup::SaveRootData(TXRStream& c, IXWorker* progress) {
  return SaveIndexedData(c, progress, nullptr);
}

bool TXRStreamFilerGroup::SaveItemData(TObject& item, TXRStream& c, IXWorker* progress) {
  return SaveIndexedData(c, progress, &item);
}

// Bit 5 of SaveOptions decides SetStoreData here. The index is then rebuilt for this header
// through PrepareItem before the XML is made.
bool TXRStreamFilerGroup::SaveItem(TObject& item, TXRStream& c, IXWorker* progress) {
  try {
    DataIndex->Clear();
    if (auto* storable = dynamic_cast<IXDataStorable*>(&item)) {
      storable->SetStoreData(SaveOptions.Contains(5));
    }
    if (!PrepareItem(item)) RaiseError(kErrWrite);
    TMemoryStream xml;
    WriteXml(&item, xml);
    if (!ObjectStreamWritten(xml, true)) RaiseError(kErrWrite);
    // The ID and stored name depend on the item's kind. Collection items get -4 and their filer
    // name; components get -5 and an empty name; other objects get -3. An item that is not
    // filerable stores an empty name.
    auto* filerable = dynamic_cast<IXFilerable*>(&item);
    int32_t id = -3;
    std::string name = filerable != nullptr ? filerable->GetFilerName() : std::string();
    if (dynamic_cast<TCollectionItem*>(&item) != nullptr) {
      id = -4;
    } else if (dynamic_cast<TComponent*>(&item) != nullptr) {
      id = -5;
      name.clear();
    }
    c.BeginHeaderByName(Name, ItemHeaderKind, static_cast<uint16_t>(ResourceCount), true, progress);
    c.WriteStringResource(-1, name, true, progress);
    c.WriteResource(id, xml, true, progress);
    if (DataIndex->Enabled) {
      TMemoryStream index;
      WriteXml(DataIndex.get(), index);
      c.WriteResource(-6, index, true, progress);
    }
    {
      TXProgressPart part(progress, 20);
      if (!SaveItemData(item, c, progress)) RaiseError(kErrWrite);
    }
    if (!c.EndHeader(progress)) RaiseError(kErrWrite);
    // After EndHeader, the new header is the group's last, so its index is the header count minus
    // one. LoadItem stores the same number on load.
    if (filerable != nullptr && c.Groups().Current != nullptr) {
      filerable->SetFilerIndex(static_cast<int32_t>(c.Groups().Current->Headers.size()) - 1);
    }
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrWrite);
    return false;
  }
}

// --- loading ----------------------------------------------------------------

bool TXRStreamFilerGroup::LoadGroup(TXRStream& c, IXWorker* progress) {
  if (!c.IsReadable()) return false;
  try {
    c.SelectGroup(Name);
    TXRGroupObject* group = c.Groups().Current;
    if (group == nullptr) return false;
    const int headers = static_cast<int>(group->Headers.size());
    TXProgressPart part(progress, 100);
    part.SetSteps(static_cast<uint32_t>(headers + 1));
    // Items start after header 0 when the root was saved (bit 1 of SaveOptions) or is loaded now,
    // else at header 0. SaveOptions must therefore match those used when saving.
    int first = SaveOptions.Contains(1) ? 1 : 0;
    if (LoadOptions.Contains(1)) {
      TXProgressPart step(progress);
      if (!LoadRoot(c, progress)) RaiseError(kErrRead);
      first = 1;
    }
    if (Items != nullptr) {
      for (int h = first; h < headers; ++h) {
        TXProgressPart step(progress);
        // Clearing before each item keeps a leftover code from passing a real failure off as a
        // skip. A null result with kErrItemSkipped moves on to the next item; any other null
        // result ends the group with false.
        ClearError();
        if (LoadItemWithData(c, progress, h) != nullptr) continue;
        if (LastErrorCode() != kErrItemSkipped) RaiseError(kErrRead);
        ClearError();  // a filtered item is not a failure
      }
    }
    return AfterLoadGroup();
  } catch (const std::exception&) {
    return false;
  }
}

// No root object means nothing to load, which counts as success. The root's indexed data is loaded
// only after the object itself succeeded, and only with load bit 2.
bool TXRStreamFilerGroup::LoadRoot(TXRStream& c, IXWorker* progress) {
  if (Root == nullptr) return true;
  bool ok = false;
  {
    TXProgressPart part(progress, 50);
    ok = LoadRootObject(c, progress);
  }
  if (ok && LoadOptions.Contains(2)) {
    TXProgressPart part(progress, 50);
    ok = LoadRootData(c, progress);
  }
  return ok;
}

// Reads resource 0 of header 0, lets RootStreamRead see or veto it, and then reads it into the
// existing root, passing the root's class. BeforeLoadRoot can stop the load before anything is
// read.
bool TXRStreamFilerGroup::LoadRootObject(TXRStream& c, IXWorker* progress) {
  if (!c.IsReadable()) return false;
  try {
    if (!BeforeLoadRoot()) RaiseError(kErrRead);
    TMemoryStream xml;
    c.ReadResourceByIndex(Name, 0, 0, xml, true, progress);
    ResourceCount = c.LastReadCount();
    if (!RootStreamRead(xml, nullptr)) RaiseError(kErrRead);
    TXObjectComponent wrapper;
    wrapper.SetObj(Root);
    if (!wrapper.ReadIntoObject(xml, &Root->ClassType(), true)) RaiseError(kErrRead);
    return AfterLoadRoot();
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrRead);
    return false;
  }
}

bool TXRStreamFilerGroup::ReadIndex(TXRStream& c, int header, uint16_t index) {
  // Clearing first means an absent index leaves no entries, so the later bind and load steps read
  // nothing. A stored document that is not a persistent object also leaves the index empty while
  // still returning true.
  DataIndex->Clear();
  TMemoryStream xml;
  if (!c.ReadResourceByID(Name, 6, index, header, xml, false, nullptr)) {
    // No stored index binds nothing; an index that is there but cannot be
    // read is damage, not absence.
    const bool stored = StoresIndex(c, header, index);
    // The failed read's error is cleared only when there was no index, so absence is not reported
    // later as a failure.
    if (!stored) ClearError();
    return !stored;
  }
  xml.SetPosition(0);
  if (std::unique_ptr<TObject> stored = ObjectFromXML(xml, false)) {
    if (auto* persistent = dynamic_cast<TPersistent*>(stored.get())) DataIndex->Assign(persistent);
  }
  return true;
}

// Checks only the header's resource table. It is true when the slot lies within both the header's
// count and its table and carries the index ID, stored as -6 or 6. An unknown group or an
// out-of-range header gives false.
bool TXRStreamFilerGroup::StoresIndex(TXRStream& c, int header, uint16_t index) const {
  const TXRGroupObject* group = c.FindGroup(Name);
  if (group == nullptr || header < 0 || header >= static_cast<int>(group->Headers.size())) {
    return false;
  }
  const TXRHeaderObject& h = *group->Headers[static_cast<size_t>(header)];
  return index < h.Count && index < h.Table.size() &&
         (h.Table[index].ID == -6 || h.Table[index].ID == 6);
}

// Entries not bound by BindRootData or BindItemData, or with no positive resource index, are
// skipped, so only what the descendant bound is read. Each bound object is filled by its type,
// mirroring SaveIndexedData: a stream gets the raw resource and is rewound, a string item its
// text, a persistent object is assigned from the XML. Entries bound to other types are passed
// over.
bool TXRStreamFilerGroup::LoadIndexedData(TXRStream& c, int header, IXWorker* progress) {
  try {
    for (int i = 0; i < DataIndex->DataIndex->Count(); ++i) {
      TXDataIndexItem& entry = DataIndex->DataIndex->Items(i);
      if (!entry.Bound() || entry.Idx() <= 0) continue;
      const auto idx = static_cast<uint16_t>(entry.Idx());
      TObject* data = entry.BoundObject();
      if (auto* stream = dynamic_cast<TStream*>(data)) {
        c.ReadResourceByIndex(Name, header, idx, *stream, true, progress);
        stream->SetPosition(0);
      } else if (auto* text = dynamic_cast<TXStringItem*>(data)) {
        c.ReadStringResource(Name, header, idx, text->Text, true, progress);
      } else if (auto* target = dynamic_cast<TPersistent*>(data)) {
        TMemoryStream xml;
        c.ReadResourceByIndex(Name, header, idx, xml, true, progress);
        xml.SetPosition(0);
        if (!AssignFromXML(*target, xml, false)) RaiseError(kErrRead);
      }
    }
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrRead);
    return false;
  }
}

bool TXRStreamFilerGroup::LoadRootData(TXRStream& c, IXWorker* progress) {
  // The root's index is resource 1 of header 0; a damaged index fails before anything is bound.
  if (!ReadIndex(c, 0, 1)) return false;
  BindRootData();
  return LoadIndexedData(c, 0, progress);
}

bool TXRStreamFilerGroup::LoadItemData(TObject& item, TXRStream& c, IXWorker* progress,
                                       int headerIndex) {
  // An item's index is resource 2 of its header, after its name and XML.
  if (!ReadIndex(c, headerIndex, 2)) return false;
  BindItemData(item);
  return LoadIndexedData(c, headerIndex, progress);
}

// Null, or an item not found in Items, leaves Items unchanged. A collection is searched for the
// item cast to a collection item.
void TXRStreamFilerGroup::RemoveItem(TObject* item) {
  if (item == nullptr) return;
  if (auto* c = dynamic_cast<TCollection*>(Items)) {
    const int i = c->IndexOf(dynamic_cast<TCollectionItem*>(item));
    if (i >= 0) c->Delete(i);
  } else if (auto* l = dynamic_cast<TXCustomObjectList*>(Items)) {
    const int i = l->IndexOf(item);
    if (i >= 0) l->Delete(i);
  }
}

TObject* TXRStreamFilerGroup::LoadItem(TXRStream& c, IXWorker* progress, int headerIndex) {
  if (!c.IsReadable()) return nullptr;
  TObject* added = nullptr;
  try {
    // With a filter, only the name resource (0) is read first, so a filtered item's XML is never
    // read. A name missing from the filter records kErrItemSkipped, which LoadGroup treats as a
    // skip.
    if (ItemFilter.Count() > 0) {
      std::string name;
      c.ReadStringResource(Name, headerIndex, 0, name, true, progress);
      if (ItemFilter.IndexOf(name) < 0) {
        RecordErrorIfNone(kErrItemSkipped);
        return nullptr;
      }
    }
    TMemoryStream xml;
    c.ReadResourceByIndex(Name, headerIndex, 1, xml, true, progress);
    ResourceCount = c.LastReadCount();
    if (!RootStreamRead(xml, Items)) RaiseError(kErrRead);
    // The XML (resource 1) is rewound after RootStreamRead, whatever position that hook left it
    // at.
    xml.SetPosition(0);
    // A collection builds the new member from the XML, and the member is then taken as its last
    // item. An object list takes ownership of an object built from the XML, which must inherit
    // from the list's item class when the class names one. Any other kind of Items fails.
    if (auto* collection = dynamic_cast<TCollection*>(Items)) {
      TXObjectComponent wrapper;
      if (!wrapper.AddCollectionItem(*collection, xml, true)) RaiseError(kErrRead);
      added = &collection->Item(collection->Count() - 1);
    } else if (auto* list = dynamic_cast<TXCustomObjectList*>(Items)) {
      std::unique_ptr<TObject> member = ObjectFromXML(xml, true);
      const TXClass* memberClass = list->ClassType().ItemClass();
      if (!member || (memberClass != nullptr && !member->InheritsFrom(*memberClass))) {
        RaiseError(kErrRead);
      }
      added = &list->Add(std::move(member));
    } else {
      RaiseError(kErrRead);
    }
    // Filerable items get their header index, the same number SaveItem assigns.
    if (auto* filerable = dynamic_cast<IXFilerable*>(added)) filerable->SetFilerIndex(headerIndex);
    if (!AfterLoadItem(*added)) RaiseError(kErrRead);
    return added;
  } catch (const std::exception&) {
    RemoveItem(added);  // never leave a half-loaded member behind
    RecordErrorIfNone(kErrRead);
    return nullptr;
  }
}

TObject* TXRStreamFilerGroup::LoadItemWithData(TXRStream& c, IXWorker* progress, int headerIndex) {
  TObject* item = nullptr;
  {
    TXProgressPart part(progress, 50);
    item = LoadItem(c, progress, headerIndex);
  }
  // Item data is loaded only with load bit 4. If it fails, the new item is removed again, so the
  // group keeps no item without its data.
  if (item != nullptr && LoadOptions.Contains(4)) {
    TXProgressPart part(progress, 50);
    if (!LoadItemData(*item, c, progress, headerIndex)) {
      RemoveItem(item);
      return nullptr;
    }
  }
  return item;
}

// --- the streams group --------------------------------------------------------

TXRStreamItemsFilerGroup::TXRStreamItemsFilerGroup() {
  // Items of this group are written with header kind 2 instead of 4. Root data still starts at
  // slot 2 and item data at slot 3, after the name, XML and index.
  Name = "Streams";
  ItemHeaderKind = 2;
  FirstRootDataIndex = 2;
  FirstItemDataIndex = 3;
}

void TXRStreamItemsFilerGroup::AddItemData(TObject& item) {
  if (auto* streamItem = dynamic_cast<TXCustomStreamItem*>(&item)) {
    // On save, the item's data stream becomes the single "Data" entry, which SaveIndexedData
    // writes as a raw stream resource (-2); other item types add no entries.
    DataIndex->AddIndexEntry("Data").Bind(&streamItem->Data->DataStream);
  }
}

void TXRStreamItemsFilerGroup::BindItemData(TObject& item) {
  auto* streamItem = dynamic_cast<TXCustomStreamItem*>(&item);
  if (streamItem == nullptr) return;
  // The stream is emptied before binding. When the stored index has no "Data" entry, or no index
  // was stored, the item ends with an empty stream.
  streamItem->Data->DataStream.Clear();
  const int i = DataIndex->DataIndex->IndexOfEntry("Data");
  if (i >= 0) DataIndex->DataIndex->Items(i).Bind(&streamItem->Data->DataStream);
}

}  // namespace vx
