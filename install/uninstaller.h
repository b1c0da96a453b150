// The uninstaller: executes an undo log that a setup wrote and removes the
// application's Uninstall entry once everything is undone.
//
// The log's items run from the last to the first. Three kinds of item are
// the uninstaller's own business rather than the run's: the entry's
// registry items (the entry stays while anything is left to undo, so the
// user can try again; it is removed by its UninstallString once nothing is),
// the deletion of the log file itself (the file is removed at the end, or
// rewritten with what is left), and the removal of the log's folder and the
// folders above it (they can only go once the log has).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "install/run_callback.h"

namespace vx {

class TXUndo;

struct TXUninstallReport {
  // The targets of the items that could not be undone, in the order tried.
  std::vector<std::string> NotUndone;
  // The Uninstall entries removed.
  std::vector<std::string> EntriesRemoved;
  // Whether the log was rewritten with the items left; when it could not
  // be, the error record says why.
  bool LogRewritten = false;
  // Everything was undone, the log file and the entry are gone.
  bool Complete = false;
};

// Reads the undo log at `path` with the uninstall filer. False with the
// error recorded (31 when the file does not exist, 44 when it cannot be
// read).
bool LoadUndoLog(TXUndo& log, const std::filesystem::path& path);

// Undoes the log that was read from `path`, reporting progress as RunUndo
// does. When something could not be undone, the log at `path` is rewritten
// holding exactly the items left (its folder made again if it was removed)
// and the entry stays; otherwise the log file is deleted and every entry
// under UninstallRoot() whose UninstallString names the log is removed.
// Folders that still hold something once everything else was undone are
// shared with other products and stay without keeping the log; only the
// log's own folder is kept in the log while it holds other files.
TXUninstallReport Uninstall(TXUndo& log, const std::filesystem::path& path,
                            const TXRunCallback& callback);

}  // namespace vx
