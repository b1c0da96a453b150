// velmora pack: the manifest's script, then each --dir tree into the folder
// of the --to at the same position ("<install>" when no --to is given), saved
// with the install filer. A mistake in the manifest or a tree is one line
// naming the file (and the manifest's line) with status 1; the output file
// is then left as it was.
//
// velmora pack --check: loads install data as the setup does and prints the
// folders, the applications and every item with its class, section,
// condition, component, language and target, expanded on this host.
#include "tools/pack_command.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "core/error.h"
#include "host/host_app.h"
#include "host/host_system.h"
#include "install/engine_macros.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/persist_classes.h"
#include "tools/pack/check.h"
#include "tools/pack/manifest.h"

namespace vx::tools {

namespace {

struct Arguments {
  std::string manifest, output;
  std::vector<std::string> dirs, tos;
  std::string check;
  std::optional<std::string> folder, group;
};

void Warn(const std::string& text) {
  fmt::print(stderr, "velmora pack: warning: {}\n", text);
}

int Pack(const Arguments& a) {
  if (a.manifest.empty()) throw CLI::RequiredError("MANIFEST");
  if (a.output.empty()) throw CLI::RequiredError("--output");
  if (!a.tos.empty() && a.tos.size() != a.dirs.size()) {
    throw CLI::ValidationError("--to", "give one --to for each --dir, or none");
  }
  RegisterPersistClasses();
  RegisterInstallClasses();
  std::unique_ptr<TXInstall> script = ReadManifest(a.manifest, Warn);
  for (size_t i = 0; i < a.dirs.size(); ++i) {
    AddTreeItems(*script, a.dirs[i], a.tos.empty() ? "<install>" : a.tos[i], {}, Warn);
  }
  if (!SaveObjectToFile<TXInstallFiler>(*script, 0, a.output)) {
    throw std::runtime_error(fmt::format("{}: cannot be written (error {}: {})", a.output,
                                         LastErrorCode(), LastErrorText()));
  }
  fmt::print("{}: {}\n", a.output, ScriptCounts(*script));
  return 0;
}

int Check(const Arguments& a) {
  RegisterPersistClasses();
  RegisterInstallClasses();
  auto script = New<TXInstall>();
  if (!LoadObjectFromFile<TXInstallFiler>(*script, 0, a.check)) {
    throw std::runtime_error(fmt::format("{}: refused (error {})", a.check, LastErrorCode()));
  }
  script->DistributeItems();
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  const TXEngineMacros engine;
  fmt::print("{}", CheckReport(*script, {a.folder, a.group}));
  return 0;
}

}  // namespace

void AddPackCommand(CLI::App& tool) {
  auto a = std::make_shared<Arguments>();
  CLI::App* pack = AddCommand(tool, "pack", "build install data from a manifest, or check it",
                              [a] { return a->check.empty() ? Pack(*a) : Check(*a); });
  CLI::Option* manifest =
      pack->add_option("MANIFEST", a->manifest, "the manifest (TOML; see docs/maker-guide.md)");
  CLI::Option* output =
      pack->add_option("-o,--output", a->output, "the install-data file to write");
  CLI::Option* dir =
      pack->add_option("--dir", a->dirs, "a folder tree to add as folder and file items")
          ->allow_extra_args(false);
  CLI::Option* to =
      pack->add_option("--to", a->tos,
                       "the script folder the --dir at the same position is installed into "
                       "(default \"<install>\")")
          ->allow_extra_args(false);
  CLI::Option* check =
      pack->add_option("--check", a->check, "print what this install-data file would do here");
  pack->add_option("--folder", a->folder, "with --check: the install folder (<install>)")
      ->needs(check);
  pack->add_option("--group", a->group, "with --check: the program group (<group>)")->needs(check);
  check->excludes(manifest)->excludes(output)->excludes(dir)->excludes(to);
}

}  // namespace vx::tools
