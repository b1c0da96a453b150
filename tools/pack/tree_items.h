// A folder tree added to a script as folder and file items.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vx {
class TXCustomUI;
class TXUICustomItem;
}  // namespace vx

namespace vx::tools {

// Called for each new item, after the tree has set it up and before it joins
// the script.
using TXTreeItemSetUp = std::function<void(TXUICustomItem&)>;
// Receives a one-line warning about the tree.
using TXTreeWarning = std::function<void(const std::string&)>;

// Appends `tree` to the script's items, installed into the script folder
// `to` (such as "<install>" or "<install>bin"): a TXUIFolderItem for `to`
// itself, then, folder by folder in name order, a TXUIFileItem for each
// file of the folder and the items of each sub-folder. Folder items get
// Section isFolder, file items isFile, with the content, version and time
// stamp of their file (LoadFileContent); both get SaveUndo, so an uninstall
// removes what the tree installed.
//
// A link to a file inside the tree is packed as a copy of that file. A link
// to a folder, a link that leads out of the tree or to nothing, anything
// that is not a file, folder or link, and a name a script path cannot hold
// ("\" or "<") raise std::runtime_error ("PATH: reason"). A file that may be
// executed here but is no program (ELF image or "#!" script) is packed with
// a warning: an installed file is made executable by its content alone.
void AddTreeItems(TXCustomUI& script, const std::filesystem::path& tree, std::string_view to,
                  const TXTreeItemSetUp& setUp, const TXTreeWarning& warn);

}  // namespace vx::tools
