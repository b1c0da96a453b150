// Feeds arbitrary manifests to velmora pack's reader in a temporary folder
// that holds a small tree ("tree") and a file ("data.bin") for the keys
// that name files. The reader returns a script or raises EManifestError;
// a script it returns must save as install data that loads again.
//
// Inputs that could name files outside that folder (an absolute path, "..",
// or a TOML escape that could spell either) are skipped: reading a maker's
// whole disk is what such a manifest asks for, not a fault of the reader.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/install/script_round_trip.h"
#include "install/install_process.h"
#include "install/script.h"
#include "tools/pack/manifest.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path MakeFolder() {
  std::string root = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) std::abort();
  ::setenv("VELMORA_ROOT", root.c_str(), 1);
  const fs::path folder = fs::path(root) / "maker";
  Put(folder / "data.bin", "data");
  Put(folder / "tree" / "readme.txt", "readme");
  Put(folder / "tree" / "doc" / "changes.txt", "changes");
  return folder;
}

bool MayLeaveFolder(std::string_view text) {
  return text.find('/') != std::string_view::npos || text.find("..") != std::string_view::npos ||
         text.find("\\u") != std::string_view::npos || text.find("\\U") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vx::TXInstallClasses classes;
  static const fs::path folder = MakeFolder();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (MayLeaveFolder(text)) return 0;
  const fs::path manifest = folder / "manifest.toml";
  Put(manifest, text);

  std::unique_ptr<vx::TXInstall> script;
  try {
    script = vx::tools::ReadManifest(manifest, [](const std::string&) {});
  } catch (const vx::tools::EManifestError&) {
    return 0;
  }
  vx::fuzz::CheckScriptRoundTrip(*script);
  return 0;
}
