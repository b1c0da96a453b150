// The maker's manifest: a TOML file from which velmora pack builds install
// data (docs/maker-guide.md describes it).
//
//   [script]               the TXInstall: any of its published properties,
//   [script.Design]        its nested objects as tables,
//   [[script.AppItems]]    and its collections as arrays of tables
//
//   [[items]]              one per item, in script order
//   class = "TXUIFileItem" the item's class; every other key a property
//
//   [[items]]              a folder tree as folder and file items
//   dir = "build/app"      (tree_items.h), installed into the script
//   to = "<install>"       folder `to` ("<install>" when left out); every
//   Options = "optfIfNewer"  other key a property of the items made
#pragma once

#include <filesystem>
#include <memory>

#include "tools/pack/manifest_values.h"
#include "tools/pack/tree_items.h"

namespace vx {
class TXInstall;
}

namespace vx::tools {

// Reads the manifest into a new script. Raises EManifestError ("FILE:LINE:
// what", or "FILE: what" when the file cannot be read) at the first mistake.
std::unique_ptr<TXInstall> ReadManifest(const std::filesystem::path& manifest,
                                        const TXTreeWarning& warn);

}  // namespace vx::tools
