// velmora pack --check: what an install script would do on this host,
// without doing it.
#pragma once

#include <optional>
#include <string>

namespace vx {
class TXInstall;
}

namespace vx::tools {

struct TXCheckOptions {
  // The install folder ("<install>"); else the script's DefaultFolderName,
  // expanded, as the setup proposes it.
  std::optional<std::string> Folder;
  // The program group ("<group>"); else the script's DefaultGroupName.
  std::optional<std::string> Group;
};

// Sets the run context as a setup of `script` would (install folder and
// program group with the undo-log folder beside them) and answers the
// report: those folders, each application with its expanded fields, and a
// table of the items in order with class, section, condition, component,
// language and expanded target ("-" for an item without one). Items are
// expanded on copies; the script is left as it is. The macro providers must
// be registered.
std::string CheckReport(const TXInstall& script, const TXCheckOptions& options);

// "13 items, 1 application".
std::string ScriptCounts(const TXInstall& script);

}  // namespace vx::tools
