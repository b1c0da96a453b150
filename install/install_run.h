// The install run: executes the current install script once. It makes sure
// the applications to be replaced are not running, prepares one undo log per
// application that keeps one, appends the Uninstall-entry items, decides the
// run facts (reinstall, older version present), walks every item in order
// (condition, Prepare, progress, Execute, the item's error option, its
// inverse), then writes the undo logs (also when an item aborted the run)
// and executes the temporary inverses.
//
// Threads: the run is meant for a worker thread. It reaches the user only
// through the dialog entry points (host/dialogs.h), which wait for the
// answer on the user-interface thread, and it touches no widget. While it
// runs, its thread has an error record of its own, so the code an item
// records is the one the run's messages show whatever other threads record
// meanwhile; a run that answers false hands the failure that stopped it over
// to the calling thread's record.
#pragma once

#include <chrono>

#include "install/item_condition.h"
#include "install/run_callback.h"

namespace vx {

class INxWindowSystem;
class TXInstall;
class TXRunLog;
class TXUIAppCollection;

struct TXRunOptions {
  // Receives every step of the run, the questions and their answers.
  TXRunLog* Log = nullptr;
  // How long running applications get to close once asked; the wait ends
  // early when their mutexes are gone.
  std::chrono::milliseconds CloseWait{6000};
  // The display whose windows are asked to close; null: the process's
  // (WindowSystem()).
  INxWindowSystem* Windows = nullptr;
};

// The folder of the script's undo logs, ending with a separator: beside the
// programs of every user when the script needs administrator rights, of this
// user otherwise, in the script's own sub-folder.
std::string UndoFolderOf(const TXInstall& script);

// Runs the script (loaded and distributed) with the process's run context.
// True when every item was processed without an eoAbort failure; false when
// the running-application check was cancelled or an item aborted the run.
// An aborted run still writes every undo log that holds an inverse: what
// the items before the abort did stays on the disk (nothing is rolled back,
// which could break an installation being repaired), and the log lets the
// uninstaller, or the next run that extends it, remove it. The script's item list grows by the
// Uninstall-entry items and its paths are expanded: a script runs once.
bool InstallRun(TXInstall& script, const TXRunCallback& callback, const TXRunOptions& options = {});

// For each application, in order: expands it, and while one of its mutexes
// exists asks its windows to close (reporting progress), waits for them, then
// asks the user (OK retries, Cancel gives up on it). False when the user
// cancelled for any application or an exception ended the check.
bool CheckRunningApplications(TXUIAppCollection& apps, const TXRunCallback& callback,
                              const TXRunOptions& options = {});

}  // namespace vx
