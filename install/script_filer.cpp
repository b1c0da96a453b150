/*
 * Stores scripts and undo logs as a container group "Data" over the root's Items, registered by
 * both filers only for script roots. The Prepare methods name each header's data index entries;
 * the Save and Load methods write the top image and file contents as separate resources and read
 * them back into memory streams. LoadScript and MergeScript end with DistributeItems.
 */
#include "install/script_filer.h"

#include "core/error.h"
#include "install/items.h"
#include "install/script.h"

namespace vx {

namespace {

TXCustomUI* ScriptOf(TObject* root) {
  return dynamic_cast<TXCustomUI*>(root);
}

void RegisterScriptGroup(TXFiler& filer, TObject* object) {
  if (TXCustomUI* script = ScriptOf(object)) {
    AddFilerGroup<TXInstallFilerGroup>(filer, &script->Items, script);
  }
}

}  // namespace

bool TXInstallFilerGroup::PrepareRoot() {
  if (!TXRStreamFilerGroup::PrepareRoot()) return false;
  if (TXCustomUI* script = ScriptOf(Root)) {
    // The top image's entry carries the script's own language, while the index's language is set
    // to 0; the count is the entries plus FirstRootDataIndex.
    DataIndex->LgID = 0;
    DataIndex->AddIndexEntry("TopImage", {}, script->LgID);
    // The image's bytes travel once, as their own resource, not in the XML.
    script->Design->TopImage->SetStoreData(false);
    ResourceCount = DataIndex->DataIndex->Count() + FirstRootDataIndex;
  }
  return true;
}

bool TXInstallFilerGroup::PrepareItem(TObject& item) {
  try {
    if (!TXRStreamFilerGroup::PrepareItem(item)) return false;
    // Objects that are not items pass through untouched; a file item's header gets one "Data"
    // entry, other items none.
    if (dynamic_cast<TXUICustomItem*>(&item) != nullptr) {
      DataIndex->LgID = 0;
      if (dynamic_cast<TXUIFileItem*>(&item) != nullptr) DataIndex->AddIndexEntry("Data");
      ResourceCount = DataIndex->DataIndex->Count() + FirstItemDataIndex;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TXInstallFilerGroup::LoadRootData(TXRStream& c, IXWorker* progress) {
  if (!c.IsReadable()) return false;
  try {
    if (!TXRStreamFilerGroup::LoadRootData(c, progress)) return false;
    TXCustomUI* script = ScriptOf(Root);
    if (script == nullptr) return true;
    const int entry = DataIndex->DataIndex->IndexOfEntry("TopImage");
    // Without a TopImage entry the image is left as it was, not emptied.
    if (entry < 0) return true;
    TMemoryStream& image = script->Design->TopImage->DataStream;
    image.Clear();
    // An index of 0 or less leaves the image empty; the position is rewound for later readers.
    const int32_t idx = DataIndex->DataIndex->Items(entry).Idx();
    if (idx > 0) c.ReadResourceByIndex(Name, 0, static_cast<uint16_t>(idx), image, true, progress);
    image.SetPosition(0);
    return true;
  } catch (const std::exception&) {
    // RecordErrorIfNone keeps a more specific code an inner call may already have recorded.
    RecordErrorIfNone(kErrRead);
    return false;
  }
}

bool TXInstallFilerGroup::SaveRootData(TXRStream& c, IXWorker* progress) {
  try {
    if (!TXRStreamFilerGroup::SaveRootData(c, progress)) return false;
    if (TXCustomUI* script = ScriptOf(Root)) {
      c.WriteResource(kTopImageResource, script->Design->TopImage->DataStream, true, progress);
    }
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrWrite);
    return false;
  }
}

bool TXInstallFilerGroup::LoadItemData(TObject& item, TXRStream& c, IXWorker* progress,
                                       int headerIndex) {
  try {
    if (!TXRStreamFilerGroup::LoadItemData(item, c, progress, headerIndex)) return false;
    auto* file = dynamic_cast<TXUIFileItem*>(&item);
    // Items without file data, or an unreadable stream, end after the base load with success.
    if (!c.IsReadable() || file == nullptr) return true;
    TMemoryStream& content = file->Data->DataStream;
    content.Clear();
    const int32_t idx = DataIndex->DataIndex->IdxOf("Data");
    // headerIndex picks this item's header; an index of 0 reads nothing and leaves the content
    // empty.
    if (idx != 0) {
      c.ReadResourceByIndex(Name, headerIndex, static_cast<uint16_t>(idx), content, true, progress);
    }
    content.SetPosition(0);
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrRead);
    return false;
  }
}

bool TXInstallFilerGroup::SaveItemData(TObject& item, TXRStream& c, IXWorker* progress) {
  try {
    if (!TXRStreamFilerGroup::SaveItemData(item, c, progress)) return false;
    auto* file = dynamic_cast<TXUIFileItem*>(&item);
    if (c.IsWritable() && file != nullptr) {
      c.WriteResource(-2, file->Data->DataStream, true, progress);
    }
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrWrite);
    return false;
  }
}

void TXInstallFiler::Register(TObject* object, uint32_t kind,
                              const TXFilerRegisterOptions& options) {
  TXRStreamFiler::Register(object, kind, options);
  RegisterScriptGroup(*this, object);
}

void TXUninstallFiler::Register(TObject* object, uint32_t kind,
                                const TXFilerRegisterOptions& options) {
  TXRStreamFiler::Register(object, kind, options);
  RegisterScriptGroup(*this, object);
}

bool LoadScript(TXInstall& script, TStream& stream) {
  stream.SetPosition(0);
  const bool ok = LoadObject<TXInstallFiler>(script, 0, stream);
  // Reset already redistributes; the call after it is what rebuilds the lists for a successful
  // load.
  if (!ok) script.Reset();
  script.DistributeItems();
  return ok;
}

bool MergeScript(TXInstall& script, TStream& stream) {
  // Only the extra script's items are kept; its title, options, design and applications are
  // discarded.
  auto extra = New<TXInstall>();
  stream.SetPosition(0);
  if (!LoadObject<TXInstallFiler>(*extra, 0, stream)) return false;
  while (extra->Items.Count() > 0) script.Items.TXCustomObjectList::Add(extra->Items.Extract(0));
  // Redistributing also resolves text-file items against the merged text items.
  script.DistributeItems();
  return true;
}

}  // namespace vx
