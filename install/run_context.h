// The values that scripts, the wizard and the run share for one setup: the
// folders behind the path macros, what the version search found and which
// applications and components are selected.
#pragma once

#include <cstdint>
#include <string>

#include "core/localized.h"
#include "install/enums.h"

namespace vx {

// Selected application and component indices.
using TXComponentSet = XSet<uint8_t, 256>;

struct TXRunContext {
  std::string InstallFolder;    // the <install> macro, with a trailing separator
  std::string GroupName;        // the <group> macro
  std::string OldFolder;        // the <old> macro: folder of an older version found
  std::string ReinstallFolder;  // folder of an installation of the same product
  std::string UndoFolder;       // the <ui> macro: folder of the undo logs
  std::string OldVersion;       // version text of the older version found
  bool CreateDesktopShortcut = false;
  // Facts about the run: cdReinstall when reinstalling, cdOld when an older
  // version is present.
  TXUIConditions InstallState;
  // Always holds 0, the index of the main application.
  TXComponentSet SelectedComponents{0};
  // Whether machine-wide registry roots may be written; never set here, so
  // registry items aimed at them use the current user's root.
  bool MachineWide = false;
  // The setup's language; set from the command line or the language box and
  // kept across resets.
  int32_t CurrentLgID = kDefaultLgID;

  // Starts a new setup: everything but the language back to its initial
  // value.
  void Reset();
};

// The process-wide run context.
TXRunContext& RunContext();

// The registry root an item writes to: HKEY_LOCAL_MACHINE becomes
// HKEY_CURRENT_USER while the run context's MachineWide is false; every
// other root stays as it is.
uint32_t MappedRegistryRoot(uint32_t root);

}  // namespace vx
