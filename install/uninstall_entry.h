// The Uninstall entry of an application: a key below the Uninstall key
// holding the values the system's list of programs shows (DisplayName,
// DisplayVersion, Publisher, ...) and the UninstallString that starts the
// uninstaller with the application's undo log. The entry is written by
// registry items the run appends to the script, so it is recorded in the
// undo log like everything else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/registry.h"

namespace vx {

class TXInstall;
class TXStringCollection;
class TXUIAppItem;
class TXUndo;

// The key below which every entry lies.
inline constexpr std::string_view kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The key of the entry named `entry`.
std::string UninstallEntryKey(std::string_view entry);
// Whether `key` is an entry's key: a direct sub-key of kUninstallKey.
bool IsUninstallEntryKey(std::string_view key);

// The root the entries go to: the machine's before the later system
// versions, the current user's since (which is this host).
TXRegRoot UninstallRoot();

// The names of the entries under `root`, sorted and without duplicates,
// both without regard to case; empty when the store cannot be read.
std::vector<std::string> ExistingUninstallEntries(TXRegRoot root);

// Whether two paths name the same file by their text: "\" and "/" alike,
// "." components and repeated separators ignored, ASCII letters compared
// without regard to case.
bool SameFileName(std::string_view a, std::string_view b);

// The undo log an UninstallString names: the text between the first /file:
// followed by a double quote and the next double quote; empty when there is
// none.
std::string LogFromUninstallString(std::string_view command);

// The name the application's entry gets: an existing entry named like
// `title` (or `title` followed by "_i" and anything) whose UninstallString
// names `logName`, else one named like it that has no UninstallString (left
// by a setup stopped before it wrote that value), else the first of
// `title`, `title`_i1, `title`_i2 ... that no such entry has (an empty title starts at "_i1", since
// the bare name would be the Uninstall key itself).
std::string UninstallEntryName(const std::string& title, const std::string& logName,
                               const std::vector<std::string>& existingEntries, TXRegRoot root);

// The entries under `root` whose UninstallString names the undo log at
// `logName`.
std::vector<std::string> UninstallEntriesForLog(const std::string& logName, TXRegRoot root);

// The text named `name` (case-sensitive) for the language `lgID`: the first
// item of that name whose LgID is the language, else its primary language,
// else the collection's own LgID, else 0, else 9 (English); empty when none
// is.
std::string LocalizedText(const TXStringCollection& texts, const std::string& name, int32_t lgID);

// Appends to the script's items what registers the application for
// uninstalling, each with the application's LogIdx: the entry's key
// (shown when it fails), its ten values (DisplayName ... UninstallString)
// and, as an inverse copied into the undo log, the deletion of the log file
// itself, so that a log executed from its end deletes its own file first.
// The values come from the application item of `undo`, whose path fields
// are expanded (from `app` when the log has none).
void RegisterUninstall(TXInstall& script, const TXUIAppItem& app, TXUndo& undo,
                       const std::vector<std::string>& existingEntries, TXRegRoot root);

}  // namespace vx
