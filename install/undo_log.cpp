#include "install/undo_log.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/error.h"
#include "host/atomic_file.h"
#include "host/paths.h"
#include "host/shell_notify.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/filer.h"
#include "persist/property_values.h"

namespace vx {
namespace {

// Items by the hash of their values, so that an equal item is found without
// comparing every pair.
class TXItemIndex {
 public:
  bool Contains(const TXUICustomItem& item) const {
    const auto [first, last] = items_.equal_range(PublishedValuesHash(item));
    return std::any_of(first, last,
                       [&](const auto& entry) { return ItemsEqual(*entry.second, item); });
  }
  void Add(const TXUICustomItem& item) { items_.emplace(PublishedValuesHash(item), &item); }

 private:
  std::unordered_multimap<size_t, const TXUICustomItem*> items_;
};

std::unique_ptr<TXUICustomItem> AsItem(std::unique_ptr<TObject> object) {
  return std::unique_ptr<TXUICustomItem>(static_cast<TXUICustomItem*>(object.release()));
}

// Puts the items of the earlier log in front of the log's own: each earlier
// item, taken from the last to the first, is dropped when an equal one is
// already in the log (a new item or a later earlier one), so what stays
// keeps its stored order.
void MergeEarlierItems(TXUndo& log, TXUndo& earlier) {
  TXItemIndex present;
  for (int i = 0; i < log.Items.Count(); ++i) present.Add(log.Items.Items(i));
  std::vector<std::unique_ptr<TXUICustomItem>> kept;
  while (earlier.Items.Count() > 0) {
    auto item = AsItem(earlier.Items.Extract(earlier.Items.Count() - 1));
    if (present.Contains(*item)) continue;
    present.Add(*item);
    kept.push_back(std::move(item));
  }
  std::reverse(kept.begin(), kept.end());
  while (log.Items.Count() > 0) kept.push_back(AsItem(log.Items.Extract(0)));
  for (auto& item : kept) log.Items.Add(std::move(item));
}

// Reads the log at `path` into `earlier`; false when there is none or it
// cannot be read, which leaves nothing recorded.
bool LoadEarlierLog(TXUndo& earlier, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  bool loaded = false;
  try {
    loaded = LoadObjectFromFile<TXUninstallFiler>(earlier, 0, path);
  } catch (const std::exception&) {
    loaded = false;
  }
  if (!loaded) ClearError();
  return loaded;
}

}  // namespace

bool ItemsEqual(const TXUICustomItem& a, const TXUICustomItem& b) {
  return SamePublishedValues(a, b);
}

bool WriteUndoLog(TXUndo& log, const std::filesystem::path& path) {
  ClearError();
  auto filer = New<TXUninstallFiler>();
  filer->Register(&log, 0);
  const std::string bytes = filer->SaveToString();
  if (bytes.empty() || !WriteFileAtomically(path, bytes)) {
    RecordError(kErrWrite, 0, path.string());
    return false;
  }
  return true;
}

bool SaveUndoLog(TXUndo& log) {
  ClearError();
  if (log.AppItems.Count() == 0) {
    RecordError(kErrWrite, 0, "the undo log names no application");
    return false;
  }
  const std::string& logName = log.AppItems.Items(0).UILog;
  std::filesystem::path path;
  try {
    path = HostPathFromScript(logName);
  } catch (const EScriptPathError& e) {
    RecordError(kErrWrite, 0, e.what());
    return false;
  }
  // Setups that extend one log at once (an application and its add-ons)
  // take turns, so that none loses the items another has just written.
  const TXFolderUpdateLock lock(path.parent_path());
  auto earlier = New<TXUndo>();
  if (LoadEarlierLog(*earlier, path)) MergeEarlierItems(log, *earlier);
  return WriteUndoLog(log, path);
}

bool RunUndo(TXUndo& log, const TXRunCallback& callback) {
  bool undone = true;
  const int count = log.Items.Count();
  for (int i = count - 1; i >= 0; --i) {
    TXUICustomItem& item = log.Items.Items(i);
    if (callback) {
      callback(item.Section, std::max(PercentHalfEven(count - i, count), 2), item.GetTargetName());
    }
    try {
      item.SaveUndo = false;
      std::unique_ptr<TXUICustomItem> inverse;
      undone = item.Execute(inverse);
    } catch (const std::exception&) {
      undone = false;
    }
    if (undone) log.Items.Delete(i);
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, 0);
  return undone;
}

}  // namespace vx
