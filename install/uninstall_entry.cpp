/*
 * Builds, finds and names the Uninstall entries that list an application in the system's list of
 * programs. RegisterUninstall appends a key item, ten value items and the log file's deletion to
 * the script. The name of that key comes from UninstallEntryName, which prefers an existing entry
 * whose UninstallString, read back by LogFromUninstallString, names the same log. Lookups read the
 * registry store only when its default file exists, open it read-only, and treat a store that
 * throws as holding no further entries. LocalizedText picks the per-language texts that some of
 * the values show.
 */
#include "install/uninstall_entry.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "core/strings.h"
#include "core/words.h"
#include "host/host_system.h"
#include "host/paths.h"
#include "install/app_item.h"
#include "install/items.h"
#include "install/run_context.h"
#include "install/script.h"
#include "lang/lg_language.h"

namespace vx {
namespace {

// The store for reading; null when there is none yet.
std::unique_ptr<INxRegistry> OpenStoreForReading() {
  // The check takes an error code, so a path whose existence cannot be determined counts as no
  // store instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(DefaultRegistryPath(), ec)) return nullptr;
  return OpenRegistry({}, TXRegistryAccess::ReadOnly);
}

// Whether the entry's UninstallString names the undo log `logName`.
bool EntryNamesLog(INxRegistry& registry, TXRegRoot root, std::string_view entry,
                   const std::string& logName) {
  const auto value = registry.ReadValue(root, UninstallEntryKey(entry), "UninstallString");
  // A missing value, a value that is not a string, and an UninstallString without a /file:"..."
  // part all give an empty log, which never matches.
  const std::string log = value ? LogFromUninstallString(value->AsString().value_or("")) : "";
  return !log.empty() && SameFileName(log, logName);
}

// Whether `name` is `title`, or `title` followed by "_i" and anything, both
// without regard to case.
bool NamedLike(std::string_view name, const std::string& title) {
  // With title "App", the names "App", "app" and "APP_i7x" match, while "Apple" and "App_x" do
  // not; an empty title matches the empty name and any name starting with "_i".
  const std::string prefix = title + "_i";
  return SameText(name, title) ||
         (name.size() >= prefix.size() && SameText(name.substr(0, prefix.size()), prefix));
}

// One registry value the entry holds.
struct TXEntryValue {
  // Points at the string literals of RegisterUninstall's table.
  const char* Name;
  std::string Value;
};

}  // namespace

std::string UninstallEntryKey(std::string_view entry) {
  return std::string(kUninstallKey) + "\\" + std::string(entry);
}

bool IsUninstallEntryKey(std::string_view key) {
  // The prefix counts the separator: the key must be longer than kUninstallKey plus "\", start
  // with that text and hold no further "\", so the Uninstall key itself and deeper keys are
  // rejected.
  const size_t prefix = kUninstallKey.size() + 1;
  return key.size() > prefix && SameText(key.substr(0, prefix), UninstallEntryKey("")) &&
         key.find('\\', prefix) == std::string_view::npos;
}

TXRegRoot UninstallRoot() {
  const TXHostSystem* host = TXHostSystem::Current();
  // Without a host system object, the current user's root is taken.
  return host == nullptr || host->XPOrLater() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

std::vector<std::string> ExistingUninstallEntries(TXRegRoot root) {
  std::vector<std::string> entries;
  // A store that throws while listing gives an empty list, as does a missing store.
  try {
    if (auto registry = OpenStoreForReading()) entries = registry->SubKeys(root, kUninstallKey);
  } catch (const std::exception&) {
    return {};
  }
  // Sorting by CompareText puts names that differ only in case next to each other, which
  // std::unique needs in order to keep just the first of them.
  std::sort(entries.begin(), entries.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  entries.erase(
      std::unique(entries.begin(), entries.end(),
                  [](const std::string& a, const std::string& b) { return SameText(a, b); }),
      entries.end());
  return entries;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return SameText(ToHostPath(a).lexically_normal().string(),
                  ToHostPath(b).lexically_normal().string());
}

std::string LogFromUninstallString(std::string_view command) {
  constexpr std::string_view kMarker = "/file:\"";
  const size_t at = command.find(kMarker);
  if (at == std::string_view::npos) return {};
  // For `"u.exe" /file:"a\log.dat"` the marker ends just before `a` and the next quote follows
  // `dat`, so the result is `a\log.dat`; a name with no closing quote gives empty.
  const size_t from = at + kMarker.size();
  const size_t to = command.find('"', from);
  return to == std::string_view::npos ? std::string()
                                      : std::string(command.substr(from, to - from));
}

std::string UninstallEntryName(const std::string& title, const std::string& logName,
                               const std::vector<std::string>& existingEntries, TXRegRoot root) {
  std::vector<std::string> candidates;
  std::copy_if(existingEntries.begin(), existingEntries.end(), std::back_inserter(candidates),
               [&](const std::string& entry) { return NamedLike(entry, title); });
  try {
    // The store is opened only when some existing entry is named like the title; with none, no
    // registry read happens.
    auto registry = candidates.empty() ? nullptr : OpenStoreForReading();
    for (const std::string& candidate : candidates) {
      if (registry && EntryNamesLog(*registry, root, candidate, logName)) return candidate;
    }
    // An entry without an UninstallString is what a setup left that was
    // stopped while it wrote the entry (the value is written last): no
    // uninstaller can find it, so the run that completes the setup takes it
    // over instead of leaving it behind.
    for (const std::string& candidate : candidates) {
      if (registry && !registry->ReadValue(root, UninstallEntryKey(candidate), "UninstallString"))
        return candidate;
    }
  } catch (const std::exception&) {
    // A store that cannot be read ends the search: the entry gets a new name.
  }
  // Only candidates need checking, since every name this loop makes (the title or title_iN) is
  // itself named like the title.
  auto taken = [&](const std::string& name) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const std::string& candidate) { return SameText(candidate, name); });
  };
  std::string name = title;
  // With candidates "App" and "App_i1", neither of them claimed, the loop tries "App", then
  // "App_i1", and returns "App_i2"; because the empty name is always skipped, an empty title
  // starts at "_i1".
  for (int counter = 1; name.empty() || taken(name); ++counter) {
    name = title + "_i" + std::to_string(counter);
  }
  return name;
}

std::vector<std::string> UninstallEntriesForLog(const std::string& logName, TXRegRoot root) {
  std::vector<std::string> found;
  try {
    auto registry = OpenStoreForReading();
    // No store file means there are no entries to find.
    if (!registry) return found;
    for (const std::string& entry : ExistingUninstallEntries(root)) {
      if (EntryNamesLog(*registry, root, entry, logName)) found.push_back(entry);
    }
  } catch (const std::exception&) {
    // What was found before the store failed is still named by the log.
  }
  return found;
}

std::string LocalizedText(const TXStringCollection& texts, const std::string& name, int32_t lgID) {
  const auto language = static_cast<uint32_t>(lgID);
  // Lookup starts with the exact language and then its low byte: for lgID 0x407 that is 0x407,
  // then 0x07. The cast keeps the low byte of a negative lgID.
  std::vector<uint32_t> order{language, language & 0xFF};
  // The collection's own LgID and kDefaultLgID are added only when they would not repeat an
  // earlier step, and 0 is always added; within each step, the first item with exactly that name
  // wins.
  if (texts.LgID() != language) order.push_back(texts.LgID());
  order.push_back(0);
  if (texts.LgID() != kDefaultLgID) order.push_back(kDefaultLgID);
  for (uint32_t wanted : order) {
    for (int i = 0; i < texts.Count(); ++i) {
      const TXStringCollectionItem& item = texts.Items(i);
      if (item.LgID == wanted && item.DisplayName() == name) return item.Value;
    }
  }
  return {};
}

void RegisterUninstall(TXInstall& script, const TXUIAppItem& app, TXUndo& undo,
                       const std::vector<std::string>& existingEntries, TXRegRoot root) {
  // The undo log's application item is preferred because its path fields are the expanded ones
  // that the entry values and the log deletion must name.
  const TXUIAppItem& described = undo.AppItems.Count() > 0 ? undo.AppItems.Items(0) : app;
  const int32_t lgID = RunContext().CurrentLgID;
  auto info = [&](const std::string& name) { return LocalizedText(described.UIInfo, name, lgID); };
  const TXLg* language = TXLg::Current();
  const std::string folderLabel =
      language != nullptr ? language->GetText(WordInstallFolderLabel) : std::string();
  // An existing entry that names the same log is reused and overwritten, so a reinstall does not
  // add a second entry for one log.
  const std::string key = UninstallEntryKey(
      UninstallEntryName(described.Title, described.UILog, existingEntries, root));

  auto& keyItem = script.Items.Add(New<TXUIRegKeyItem>());
  keyItem.RootID = root;
  keyItem.KeyName = key;
  keyItem.Options = optrNone;
  // Only the key's failure is shown; each value item below ignores its errors, so a value that
  // cannot be written does not stop the run.
  keyItem.ErrorOptions = eoShow;
  keyItem.SaveUndo = true;
  keyItem.Section = isReg;
  keyItem.LogIdx = app.LogIdx;

  // The UninstallString is built as "exe" /file:"log" so that LogFromUninstallString later
  // recovers exactly UILog. Comments puts the localized folder label and the install folder on its
  // first line, before the published comments.
  const TXEntryValue values[] = {
      {"DisplayName", described.Title},
      {"DisplayIcon", described.Icon},
      {"DisplayVersion", described.Version},
      {"Publisher", info("Publisher")},
      {"URLInfoAbout", info("URLInfoAbout")},
      {"URLUpdateInfo", info("URLUpdateInfo")},
      {"HelpLink", info("HelpLink")},
      {"Contact", info("Contact")},
      {"Comments", folderLabel + ": " + described.Folder + "\r\n" + info("Comments")},
      {"UninstallString", "\"" + described.UIExe + "\" /file:\"" + described.UILog + "\""},
  };
  for (const TXEntryValue& value : values) {
    auto& valueItem = script.Items.Add(New<TXUIRegValItem>());
    valueItem.RootID = root;
    valueItem.KeyName = key;
    valueItem.ValueName = value.Name;
    valueItem.Value = value.Value;
    valueItem.ValueType = optrString;
    valueItem.Options = optrNone;
    valueItem.ErrorOptions = eoIgnore;
    valueItem.SaveUndo = true;
    valueItem.Section = isReg;
    valueItem.LogIdx = app.LogIdx;
  }

  // The item is marked IsUndo so that it reaches the undo log as an inverse. Because it is
  // appended after the key and the values, it lies later in the log and deletes the log file
  // before the entry's items are undone.
  auto& logItem = script.Items.Add(New<TXUIDelFileItem>());
  logItem.FileName = described.UILog;
  logItem.ErrorOptions = eoIgnore;
  logItem.Section = isFile;
  logItem.IsUndo = true;
  logItem.LogIdx = app.LogIdx;
}

}  // namespace vx
