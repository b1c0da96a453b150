#include "install/install_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <fmt/core.h>

#include "core/error.h"
#include "core/words.h"
#include "host/dialogs.h"
#include "host/file_layer.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "host/shell_notify.h"
#include "install/run_context.h"
#include "install/run_log.h"
#include "install/run_texts.h"
#include "install/script.h"
#include "install/undo_log.h"
#include "install/uninstall_entry.h"
#include "install/version_search.h"

namespace vx {

namespace {

// The percentage of the run item `index` of `count` stands for, at least 1.
int32_t ItemPercent(int index, int count) {
  return std::max(PercentHalfEven(index, count), 1);
}

// The message about a failed item: the folder or file named by the recorded
// text for codes 20 and 30, the item's target for every other code.
std::pair<uint32_t, std::string> FailureMessage(const TXErrorData& error,
                                                const TXUICustomItem& item) {
  switch (error.Code) {
    case kErrCreateFolder:
      return {WordFolderError, RunText(WordFolderError, {error.Text})};
    case kErrWriteFile:
      return {WordFileError, RunText(WordFileError, {error.Text})};
    default:
      return {WordItemError, RunText(WordItemError, {item.GetTargetName()})};
  }
}

class TXRun {
 public:
  TXRun(TXInstall& script, const TXRunCallback& callback, const TXRunOptions& options)
      : script_(script), callback_(callback), options_(options), log_(options.Log) {}

  // Steps 3 to 10 of the run, after the running applications were checked.
  bool Execute();
  // What stopped the run, for the caller's record.
  const TXErrorData& Failure() const { return failure_; }

  void Log(const std::string& line) {
    if (log_ != nullptr) log_->Write(line);
  }

 private:
  void PrepareUndoLogs();
  void DecideRunFacts();
  // Runs item `index`; false when it aborts the run.
  bool RunItem(int index);
  // Writes the undo logs; after a run that stopped early only those that
  // hold an inverse.
  void SaveUndoLogs(bool completed);

  TXInstall& script_;
  const TXRunCallback& callback_;
  const TXRunOptions& options_;
  TXRunLog* log_;
  std::unique_ptr<TXUndo> tempUndo_ = New<TXUndo>();
  std::unique_ptr<TXUndoList> undoList_ = New<TXUndoList>();
  TXErrorData failure_;
};

void TXRun::PrepareUndoLogs() {
  const auto root = UninstallRoot();
  const auto existing = ExistingUninstallEntries(root);
  const TXRunContext& run = RunContext();
  for (TXUIAppItem& app : script_.AppItems) {
    if (!app.optSaveLog) continue;
    std::unique_ptr<TXUndo> undo = New<TXUndo>();
    undo->LgID = static_cast<uint32_t>(run.CurrentLgID);
    // The script's application item was expanded by the running-application
    // check; expanding the copy again could change a path whose expanded
    // text happens to look like a macro.
    undo->AppItems.Add().Assign(&app);
    undo->optAdminRequired = script_.optAdminRequired;
    undo->optRestart = script_.optRestart;
    undo->Design->Assign(script_.Design.get());
    TXUndo& added = undoList_->Add(std::move(undo));
    Log(fmt::format("undo log {} for '{}': {}", undoList_->Count() - 1, app.Title, app.UILog));
    RegisterUninstall(script_, app, added, existing, root);
  }
}

void TXRun::DecideRunFacts() {
  TXRunContext& run = RunContext();
  if (IsVersionInstalledAt(script_, ExpandPathMacros("<install>"), optfReinstall))
    run.InstallState.Include(cdReinstall);
  if (!run.OldFolder.empty()) run.InstallState.Include(cdOld);
  if (run.SelectedComponents.Empty()) run.SelectedComponents.Include(0);
  Log(fmt::format("run facts: {}, selected components:{}", run.InstallState.ToText(), [&] {
    std::string list;
    for (int c = 0; c < 256; ++c) {
      if (run.SelectedComponents.Contains(static_cast<uint8_t>(c))) list += fmt::format(" {}", c);
    }
    return list;
  }()));
}

bool TXRun::RunItem(int index) {
  const int count = script_.Items.Count();
  TXUICustomItem& item = script_.Items.Items(index);
  const std::string reason = ItemSkipReason(item);
  if (!reason.empty()) {
    if (log_ != nullptr) log_->ItemSkipped(index, item, reason);
    return true;
  }
  TXUndo* undo = item.LogIdx < undoList_->Count() ? &undoList_->Items(item.LogIdx) : nullptr;
  ClearError();
  bool ok = false;
  std::unique_ptr<TXUICustomItem> inverse;
  try {
    item.Prepare();
    if (callback_) callback_(item.Section, ItemPercent(index, count), item.GetTargetName());
    if (item.IsUndo) {
      inverse = item.Clone();
      ok = true;
    } else {
      ok = item.Execute(inverse);
    }
  } catch (const std::exception& e) {
    if (LastErrorCode() == 0) RecordErrorIfNone(kErrInstallItem, 0, item.GetTargetName());
    Log(fmt::format("item {} raised: {}", index + 1, e.what()));
    ok = false;
  }
  const TXErrorData error = LastErrorData();
  if (log_ != nullptr) {
    if (item.IsUndo) {
      log_->ItemCopied(index, item);
    } else {
      log_->ItemExecuted(index, item, ok, error);
    }
  }
  if (error.Code != 0) {
    ok = false;
    auto [word, text] = FailureMessage(error, item);
    if (item.ErrorOptions == eoAbort) {
      text += "\r\n" + RunText(WordInstallAborted);
      failure_ = error;
      Log(fmt::format("item {} aborts the run", index + 1));
    }
    if (item.ErrorOptions != eoIgnore) {
      MessageDialog(text, RunText(WordInstallErrorCaption), kIconError, TXCmdOK, mrOK, word);
    }
    // The inverse of the item that aborts the run is dropped.
    if (item.ErrorOptions == eoAbort) return false;
  }
  if (!inverse) return true;
  if (item.Section == isTemp) {
    if (log_ != nullptr) log_->InverseRecorded(index, *inverse, "the temporary undo");
    tempUndo_->Items.Add(std::move(inverse));
  } else if (ok && undo != nullptr) {
    if (log_ != nullptr) {
      log_->InverseRecorded(
          index, *inverse,
          fmt::format("undo log {} ({})", item.LogIdx, undo->AppItems.Items(0).UILog));
    }
    undo->Items.Add(std::move(inverse));
  } else if (log_ != nullptr) {
    log_->InverseRecorded(index, *inverse,
                          ok ? fmt::format("nothing: no undo log {}", item.LogIdx)
                             : std::string("nothing: the item failed"));
  }
  return true;
}

void TXRun::SaveUndoLogs(bool completed) {
  for (int i = 0; i < undoList_->Count(); ++i) {
    TXUndo& undo = undoList_->Items(i);
    const std::string& path = undo.AppItems.Items(0).UILog;
    if (!completed && undo.Items.Count() == 0) continue;
    if (SaveUndoLog(undo)) {
      Log(fmt::format("undo log saved: {} ({} items)", path, undo.Items.Count()));
      continue;
    }
    Log(fmt::format("undo log not saved: {} (code {})", path, LastErrorCode()));
    MessageDialog(RunText(WordUndoLogError), RunText(WordInstallErrorCaption), kIconWarning,
                  TXCmdOK, mrOK, WordUndoLogError);
  }
}

bool TXRun::Execute() {
  bool completed = true;
  try {
    PrepareUndoLogs();
    script_.DistributeItems();
    DecideRunFacts();
    const int count = script_.Items.Count();
    Log(fmt::format("{} items", count));
    for (int i = 0; i < count && completed; ++i) completed = RunItem(i);
  } catch (const std::exception& e) {
    // Only a dialog that cannot be shown or a failing store gets here; the
    // undo logs and the temporary inverses below must be seen to all the
    // same.
    if (failure_.Code == 0) failure_ = TXErrorData{kErrInstallItem, 0, e.what(), {}};
    Log(fmt::format("the run failed: {}", e.what()));
    completed = false;
  }
  // The logs are written also when the run stopped early: the items that
  // succeeded stay on the disk, and only their inverses in a log let the
  // uninstaller, or the next run that extends the log, remove them.
  try {
    // The files are on the disk before an undo log names them.
    if (!FileLayer().Flush())
      Log("the files written could not be flushed: " + LastFileFailure().Text);
    SaveUndoLogs(completed);
  } catch (const std::exception& e) {
    Log(fmt::format("the undo logs could not be saved: {}", e.what()));
  }
  if (tempUndo_->Items.Count() > 0) {
    Log(fmt::format("executing {} temporary inverses", tempUndo_->Items.Count()));
    RunUndo(*tempUndo_, callback_);
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, 0);
  return completed;
}

}  // namespace

std::string UndoFolderOf(const TXInstall& script) {
  const std::string base = script.optAdminRequired ? "<pf>" : "<wpf>";
  return WithTrailingDelim(
      ToHostPath(ExpandPathMacros(base + "Uninstall Information\\" + script.UIExt)));
}

bool InstallRun(TXInstall& script, const TXRunCallback& callback, const TXRunOptions& options) {
  std::optional<TXDialogObserverScope> observed;
  if (options.Log != nullptr) observed.emplace(*options.Log);
  TXErrorData failure;
  bool completed = false;
  {
    const TXThreadErrorRecord own;
    TXRun run(script, callback, options);
    RunContext().UndoFolder = UndoFolderOf(script);
    run.Log(
        fmt::format("install run of '{}'; undo folder {}", script.Title, RunContext().UndoFolder));
    if (!CheckRunningApplications(script.AppItems, callback, options)) {
      run.Log("install run cancelled: an application is still running");
      return false;
    }
    completed = run.Execute();
    failure = run.Failure();
    run.Log(completed ? "install run completed" : "install run not completed");
  }
  if (!completed) HandOverError(failure);
  return completed;
}

}  // namespace vx
