/*
 * Looks for an earlier installation of the product a script describes, using the script's version
 * search items. Each item yields a candidate file: either its FileName directly, or FileName
 * beside the program that a registry value's command names. A candidate counts when the file
 * exists and its version lies within the item's FromVersion..ToVersion. FindInstalledVersions
 * writes its results into the shared run context, IsVersionInstalledAt tests one given folder, and
 * IsInstalledVersionCurrent loads a script, fills the context from the script's defaults and
 * compares the reinstalled program's version with a given text. Item fields are macro-expanded in
 * place, so a search changes the script.
 */
#include "install/version_search.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "core/object.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "host/registry.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/script_filer.h"

namespace vx {
namespace {

// The text from just after the first `marker` to just before the next
// double quote; nullopt when the marker is absent, empty when no quote
// follows.
std::optional<std::string> QuotedAfter(std::string_view text, std::string_view marker) {
  const size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t from = at + marker.size();
  const size_t to = text.find('"', from);
  // A marker with no closing quote still counts as found, so ProgramFromCommand stops there with
  // an empty program.
  if (to == std::string_view::npos) return std::string();
  return std::string(text.substr(from, to - from));
}

// Whether a regular file exists at the script path; a path the host refuses
// names nothing.
bool FileExistsAt(const std::string& path) {
  // HostPathFromScript throws EScriptPathError for a path it refuses; the error code covers
  // failures of the file check itself.
  try {
    std::error_code ec;
    return std::filesystem::is_regular_file(HostPathFromScript(path), ec);
  } catch (const EScriptPathError&) {
    return false;
  }
}

// Whether the file at `candidate` exists and its version lies in the item's
// range; `version` receives the file's version.
bool CandidateMatches(const TXUICustomSearchVersionItem& item, const std::string& candidate,
                      VersionRecord& version) {
  // `version` is left untouched when the file is missing; an existing file's version is stored
  // even when it then falls outside the range.
  if (candidate.empty() || !FileExistsAt(candidate)) return false;
  version = FileVersion(candidate);
  return MatchesRange(version, VersionRecord::FromText(item.FromVersion),
                      VersionRecord::FromText(item.ToVersion), item.Options);
}

// The registry root a search reads: the machine's root only when machine-wide
// writes are allowed, as the registry items do.
TXRegRoot SearchRoot(uint32_t rootID) {
  // Other roots pass through unchanged.
  if (rootID == HKEY_LOCAL_MACHINE && !RunContext().MachineWide) return HKEY_CURRENT_USER;
  return rootID;
}

// The file a registry search looks at: FileName beside the program the value
// names. Empty when the key or value is missing or anything fails.
std::string RegistryCandidate(TXUIRegSearchVersionItem& item) {
  try {
    // The expanded text is stored back into the item, so later searches read the expanded names.
    item.KeyName = ExpandPathMacros(item.KeyName);
    item.ValueName = ExpandPathMacros(item.ValueName);
    if (!std::filesystem::exists(DefaultRegistryPath())) return {};
    auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
    auto key = TNxRegKey::Open(*registry, SearchRoot(item.RootID), item.KeyName, false);
    if (!key || !key->ValueExists(item.ValueName)) return {};
    const std::string command = key->ReadString(item.ValueName).value_or("");
    // With the command `"C:\p\app.exe" -x`, the program is `C:\p\app.exe`, and the candidate is
    // that program's folder followed by FileName.
    return std::string(ScriptFolder(ProgramFromCommand(command))) + item.FileName;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool MatchesRange(const VersionRecord& v, const VersionRecord& from, const VersionRecord& to,
                  TXUISearchCheckOptions options) {
  // A version outside the range by Compare4 fails at once; Build is compared separately only when
  // the options are exactly optcBuild.
  if (Compare4(from, v) > 0 || Compare4(v, to) > 0) return false;
  return options != optcBuild || (from.Build <= v.Build && v.Build <= to.Build);
}

std::string ProgramFromCommand(std::string_view command) {
  // The markers are tried in this order and the first one present wins. A command with none of
  // them but with a quote gives the text after its first quote, and a command with no quote at all
  // is returned whole.
  for (std::string_view marker : {"-f\"", "/file:\"", "\"/UNINST=", " \""}) {
    if (auto program = QuotedAfter(command, marker)) return *program;
  }
  if (auto program = QuotedAfter(command, "\"")) return *program;
  return std::string(command);
}

void FindInstalledVersions(TXInstall& script) {
  TXRunContext& context = RunContext();
  script.DistributeItems();
  // These are cleared first, so a field stays empty when no item matches.
  context.OldVersion.clear();
  context.OldFolder.clear();
  context.ReinstallFolder.clear();
  for (TXUICustomItem* searchItem : script.SearchItems()) {
    auto* item = dynamic_cast<TXUICustomSearchVersionItem*>(searchItem);
    if (item == nullptr) continue;
    // Each context field is filled by the first matching item of its kind; once it is set, later
    // items of that kind are skipped without reading files or the registry.
    const bool useful = (item->Find == optfOld && context.OldFolder.empty()) ||
                        (item->Find == optfReinstall && context.ReinstallFolder.empty());
    if (!useful) continue;
    item->FileName = ExpandPathMacros(item->FileName);
    std::string candidate;
    if (auto* registryItem = dynamic_cast<TXUIRegSearchVersionItem*>(item)) {
      candidate = RegistryCandidate(*registryItem);
    } else {
      candidate = item->FileName;
    }
    VersionRecord version;
    if (!CandidateMatches(*item, candidate, version)) continue;
    if (item->Find == optfOld) {
      context.OldFolder = std::string(ScriptFolder(candidate));
      context.OldVersion = version.ToText();
    } else {
      context.ReinstallFolder = std::string(ScriptFolder(candidate));
    }
  }
}

bool IsVersionInstalledAt(TXInstall& script, const std::string& folder, TXUISearchOptions find) {
  script.DistributeItems();
  try {
    for (TXUICustomItem* searchItem : script.SearchItems()) {
      auto* item = dynamic_cast<TXUICustomSearchVersionItem*>(searchItem);
      if (item == nullptr || item->Find != find) continue;
      item->FileName = ExpandPathMacros(item->FileName);
      const bool inRegistry = dynamic_cast<TXUIRegSearchVersionItem*>(item) != nullptr;
      // Registry items keep FileName as a path relative to the folder, while file items use only
      // its last component, so a file search for `bin\app.exe` checks `app.exe` directly in
      // `folder`.
      const std::string candidate =
          WithScriptDelim(folder) +
          (inRegistry ? item->FileName : std::string(ScriptFileName(item->FileName)));
      VersionRecord version;
      if (CandidateMatches(*item, candidate, version)) return true;
    }
  } catch (const std::exception&) {
    return false;
  }
  return false;
}

bool IsInstalledVersionCurrent(TStream& stream, const std::string& version) {
  try {
    auto script = New<TXInstall>();
    if (!LoadScript(*script, stream)) return false;
    TXRunContext& context = RunContext();
    context.InstallFolder = WithScriptDelim(ExpandPathMacros(script->DefaultFolderName));
    context.GroupName = ExpandPathMacros(script->DefaultGroupName);
    // These seeded values, and whatever the search finds, stay in the shared context after this
    // returns.
    context.SelectedComponents = TXComponentSet{0};
    context.ReinstallFolder.clear();
    FindInstalledVersions(*script);
    if (context.ReinstallFolder.empty() || script->AppItems.Count() == 0) return false;
    const std::string program(ScriptFileName(ExpandPathMacros(script->AppItems.Items(0).Launch)));
    const std::string path = context.ReinstallFolder + program;
    if (program.empty() || !FileExistsAt(path)) return false;
    const VersionRecord installed = FileVersion(path);
    // A zero file version never counts as current, even when `version` also reads as zero.
    return !installed.IsZero() && installed == VersionRecord::FromText(version);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vx
