// The search for earlier installations of the product. A script's search
// items name a file whose version must lie in a range: at a fixed path
// (TXUIFolderSearchVersionItem) or beside the program that a registry value
// names, typically another installation's uninstall command
// (TXUIRegSearchVersionItem). An older version found becomes the "<old>"
// folder; an installation of the same product is proposed as the
// installation folder and, when found in the chosen one, makes the run a
// reinstallation.
#pragma once

#include <string>
#include <string_view>

#include "core/stream.h"
#include "host/file_version.h"
#include "install/enums.h"

namespace vx {

class TXInstall;

// Whether the version V lies in the inclusive range From..To in the order of
// Compare4 (build first); with optcBuild the build number alone must lie in
// From.Build..To.Build as well.
bool MatchesRange(const VersionRecord& v, const VersionRecord& from, const VersionRecord& to,
                  TXUISearchCheckOptions options);

// The program an uninstall command names: the text between the quotes after
// -f", else after /file:", else after "/UNINST=, else after a blank and a
// quote, else between the first two quotes; without quotes the command
// itself.
std::string ProgramFromCommand(std::string_view command);

// Runs the script's search items in order and sets the run context's
// OldFolder and OldVersion from the first older version found and
// ReinstallFolder from the first installation of the same product found.
// The items' path fields are expanded in place. Nothing raises: a registry
// value that cannot be read yields no candidate.
void FindInstalledVersions(TXInstall& script);

// Whether a search item that looks for `find` matches a file in `folder`:
// a registry search looks for its FileName there, a folder search for the
// file-name part of its FileName.
bool IsVersionInstalledAt(TXInstall& script, const std::string& folder, TXUISearchOptions find);

// Whether the product installed where the setup data's version search finds
// it is already the given version: the script in `stream` is loaded, its
// default folder and group become "<install>" and "<group>", the search runs,
// and the main program of its first application (the file name of Launch)
// is looked for in the folder found. False when anything fails, and for a
// program without a version.
bool IsInstalledVersionCurrent(TStream& stream, const std::string& version);

}  // namespace vx
