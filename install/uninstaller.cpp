#include "install/uninstaller.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "core/error.h"
#include "core/strings.h"
#include "host/paths.h"
#include "host/registry.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "install/undo_log.h"
#include "install/uninstall_entry.h"
#include "persist/filer.h"

namespace vx {
namespace {

// The path's text, "\" as "/", "." components dropped, no trailing "/".
std::string NormalFolder(std::string_view path) {
  std::string text = ToHostPath(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether `folder` is `inner` or a folder above it, by their text.
bool IsSameOrAbove(std::string_view folder, std::string_view inner) {
  const std::string outer = NormalFolder(folder);
  const std::string within = NormalFolder(inner);
  if (outer.empty()) return false;
  if (SameText(outer, within)) return true;
  const std::string prefix = outer == "/" ? outer : outer + "/";
  return within.size() > prefix.size() && SameText(within.substr(0, prefix.size()), prefix);
}

// The names the log goes by: the path it was read from and the one its
// application item gives.
std::vector<std::string> LogNames(const TXUndo& log, const std::filesystem::path& path) {
  std::vector<std::string> names{path.string()};
  if (log.AppItems.Count() > 0 && !log.AppItems.Items(0).UILog.empty()) {
    names.push_back(log.AppItems.Items(0).UILog);
  }
  return names;
}

bool NamesLog(const TXUICustomItem& item, const std::vector<std::string>& logNames) {
  const auto* file = dynamic_cast<const TXUIDelFileItem*>(&item);
  if (file == nullptr) return false;
  for (const std::string& name : logNames) {
    if (SameFileName(file->FileName, name)) return true;
  }
  return false;
}

bool IsEntryItem(const TXUICustomItem& item) {
  const auto* reg = dynamic_cast<const TXUICustomRegItem*>(&item);
  return reg != nullptr && IsUninstallEntryKey(reg->KeyName);
}

bool RemovesLogFolder(const TXUICustomItem& item, const std::filesystem::path& path) {
  const auto* folder = dynamic_cast<const TXUIDelFolderItem*>(&item);
  return folder != nullptr && IsSameOrAbove(folder->FolderName, path.parent_path().string());
}

// Moves every item of `from` into the log of its kind, in order: the log's
// folders into `deferred`, everything else but the entry and the log file
// into `work`.
void SortItems(TXUndo& from, const std::filesystem::path& path, TXUndo& work, TXUndo& deferred) {
  const std::vector<std::string> logNames = LogNames(from, path);
  while (from.Items.Count() > 0) {
    std::unique_ptr<TObject> object = from.Items.Extract(0);
    const auto& item = static_cast<const TXUICustomItem&>(*object);
    if (IsEntryItem(item) || NamesLog(item, logNames)) continue;
    TXUndo& to = RemovesLogFolder(item, path) ? deferred : work;
    to.Items.TXCustomObjectList::Add(std::move(object));
  }
}

// Whether the item removes a folder, other than the log's own, that is
// still there and holds something.
bool RemovesFolderInUse(const TXUICustomItem& item, const std::filesystem::path& path) {
  const auto* folder = dynamic_cast<const TXUIDelFolderItem*>(&item);
  if (folder == nullptr ||
      SameText(NormalFolder(folder->FolderName), NormalFolder(path.parent_path().string())))
    return false;
  std::error_code ec;
  const std::filesystem::path host = ToHostPath(folder->FolderName);
  return std::filesystem::is_directory(host, ec) && !std::filesystem::is_empty(host, ec);
}

// Once everything else of the log was undone, a folder that still holds
// something holds what other products (or the user) put there: folders
// such as "Uninstall Information" or a maker's folder are shared. They stay,
// and their items leave the log, so that the uninstall completes instead of
// keeping the log and the entry for good.
void SettleFoldersInUse(TXUndo& log, const std::filesystem::path& path) {
  for (int i = 0; i < log.Items.Count(); ++i) {
    if (!RemovesFolderInUse(log.Items.Items(i), path)) return;
  }
  while (log.Items.Count() > 0) log.Items.Delete(0);
}

void MoveItems(TXUndo& from, TXUndo& to) {
  while (from.Items.Count() > 0) to.Items.TXCustomObjectList::Add(from.Items.Extract(0));
}

void AddTargets(const TXUndo& log, std::vector<std::string>& targets) {
  for (int i = log.Items.Count() - 1; i >= 0; --i)
    targets.push_back(log.Items.Items(i).GetTargetName());
}

// Rewrites the log with what is left, making its folder again when one of
// the log's folder items removed it.
bool RewriteLog(TXUndo& log, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return WriteUndoLog(log, path);
}

// Removes every entry whose UninstallString names one of the log's names.
bool RemoveEntries(const std::vector<std::string>& logNames, std::vector<std::string>& removed) {
  const TXRegRoot root = UninstallRoot();
  std::vector<std::string> entries;
  for (const std::string& name : logNames) {
    for (std::string& entry : UninstallEntriesForLog(name, root)) {
      bool seen = false;
      for (const std::string& known : entries) seen = seen || SameText(known, entry);
      if (!seen) entries.push_back(std::move(entry));
    }
  }
  if (entries.empty()) return true;
  try {
    auto registry = OpenRegistry();
    for (const std::string& entry : entries) {
      if (!registry->DeleteKey(root, UninstallEntryKey(entry))) return false;
      removed.push_back(entry);
    }
  } catch (const std::exception& e) {
    RecordError(kErrWrite, 0, e.what());
    return false;
  }
  return true;
}

}  // namespace

bool LoadUndoLog(TXUndo& log, const std::filesystem::path& path) {
  return LoadObjectFromFile<TXUninstallFiler>(log, 0, path);
}

TXUninstallReport Uninstall(TXUndo& log, const std::filesystem::path& path,
                            const TXRunCallback& callback) {
  TXUninstallReport report;
  const std::vector<std::string> logNames = LogNames(log, path);
  auto work = New<TXUndo>();
  auto deferred = New<TXUndo>();
  SortItems(log, path, *work, *deferred);

  RunUndo(*work, callback);
  SettleFoldersInUse(*work, path);
  if (work->Items.Count() == 0) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    RunUndo(*deferred, {});
    SettleFoldersInUse(*deferred, path);
    if (deferred->Items.Count() == 0) {
      report.Complete = !ec && RemoveEntries(logNames, report.EntriesRemoved);
      return report;
    }
    AddTargets(*deferred, report.NotUndone);
  } else {
    AddTargets(*work, report.NotUndone);
  }
  // The folders go first, so that they are again undone last.
  MoveItems(*deferred, log);
  MoveItems(*work, log);
  report.LogRewritten = RewriteLog(log, path);
  return report;
}

}  // namespace vx
