// The filers of install scripts and undo logs. Both store a TXInstall or
// TXUndo as one container group "Data": header 0 holds the script's own
// properties (-3), its data index (-6) and the top image's bytes (-1001);
// each item has one header with its name (-1, empty), its XML (-3), its data
// index (-6) and, for file items, the file's content (-2) as resource 3.
#pragma once

#include "persist/filer.h"
#include "persist/filer_group.h"

namespace vx {

class TXInstall;

class TXInstallFilerGroup : public TXRStreamFilerGroup {
 public:
  TXInstallFilerGroup() { Name = "Data"; }

  // The root's index names the top image; a file item's index names its data.
  bool PrepareRoot() override;
  bool PrepareItem(TObject& item) override;
  bool LoadRootData(TXRStream& c, IXWorker* progress) override;
  bool SaveRootData(TXRStream& c, IXWorker* progress) override;
  bool LoadItemData(TObject& item, TXRStream& c, IXWorker* progress, int headerIndex) override;
  bool SaveItemData(TObject& item, TXRStream& c, IXWorker* progress) override;
};

// Scripts: a container without its end record is refused (47), and so is one
// without the group "Data" or with an item that does not load (44 unless a
// more specific code was recorded).
class TXInstallFiler : public TXRStreamFiler {
  VX_CLASS(TXInstallFiler, TXRStreamFiler)
 public:
  TXInstallFiler() {
    Strict = true;
    GroupsRequired = true;
  }
  // Registers the group for a TXInstall or TXUndo root; any other root gets
  // no group, so nothing is read or written.
  void Register(TObject* object, uint32_t kind,
                const TXFilerRegisterOptions& options = {}) override;
};

// Undo logs: read even when a run was cut short before the end record, but
// refused like scripts when the group "Data" is missing or an item fails.
class TXUninstallFiler : public TXRStreamFiler {
  VX_CLASS(TXUninstallFiler, TXRStreamFiler)
 public:
  TXUninstallFiler() { GroupsRequired = true; }
  void Register(TObject* object, uint32_t kind,
                const TXFilerRegisterOptions& options = {}) override;
};

// Resource ID of the top image's bytes in a script's root header.
inline constexpr int32_t kTopImageResource = -1001;

// Reads the main script from the stream (from its start) with the install
// filer, then distributes its items. False (with the recorded code) leaves
// the script empty, never partly loaded.
bool LoadScript(TXInstall& script, TStream& stream);
// Reads another script from the stream into a temporary one and moves its
// items, in order, behind the current script's items. False leaves the
// current script unchanged.
bool MergeScript(TXInstall& script, TStream& stream);

}  // namespace vx
