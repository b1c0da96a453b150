// Undo logs: each application that keeps one gets a TXUndo describing it
// and listing, in recording order, the items that undo what the run did.
// The log is written to the application's UILog with the uninstall filer;
// a log already there is merged, so a reinstall or an add-on extends it.
// RunUndo executes a log from its last item to its first.
#pragma once

#include <filesystem>

#include "install/run_callback.h"

namespace vx {

class TXUICustomItem;
class TXUndo;

// True when both items are of the same class and every published property
// holds the same value in both.
bool ItemsEqual(const TXUICustomItem& a, const TXUICustomItem& b);

// Writes the log to the UILog of its application item. An earlier log at
// that path is merged: its items, without those equal to one of the new
// log's (or to a later one of its own), come first, then the new items; the
// log's item list holds that result afterwards. An earlier log that cannot
// be read is replaced. The file is written beside the target and renamed
// over it, so it is never left half-written; setups in other processes that
// save the same log meanwhile wait for it (a lock on its folder). False (with error 45 and the
// path) when the log has no application item or cannot be written; the
// folder is not created.
bool SaveUndoLog(TXUndo& log);

// Writes exactly the log's items to `path`, atomically. False, with the
// path recorded as error 45, when it cannot be written.
bool WriteUndoLog(TXUndo& log, const std::filesystem::path& path);

// Executes the log's items from the last to the first, reporting each
// (Section, percentage, target) before it runs; the percentages end at 100.
// Items that answer True leave the log; those that fail or raise stay.
// Answers whether the last item executed (the log's first) was undone.
bool RunUndo(TXUndo& log, const TXRunCallback& callback);

}  // namespace vx
