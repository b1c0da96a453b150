// velmora: the maker's and administrator's tool.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "core/version.h"
#include "tools/commands.h"
#include "tools/host_commands.h"
#include "tools/inspect_command.h"
#include "tools/lang_command.h"
#include "tools/reg_command.h"
#include "tools/script_command.h"
#include "tools/serve_command.h"
#include "tools/uninstall_command.h"
#include "tools/version_commands.h"

namespace vx::tools {
namespace {

// The help's first line says how the tool is called; CLI11 writes the rest.
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (app->get_parent() == nullptr)
      return "usage: velmora <command> [arguments]\n       velmora --help | --version\n";
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    const size_t at = usage.find("Usage:");
    if (at != std::string::npos) usage.replace(at, 6, "usage:");
    return usage;
  }
};

// "velmora lang build": the commands the command line selected.
std::string CommandPath(const CLI::App& tool) {
  std::string path = "velmora";
  for (const CLI::App* app = &tool;;) {
    const auto selected = app->get_subcommands();
    if (selected.empty()) return path;
    app = selected.front();
    path += " " + app->get_name();
  }
}

}  // namespace
}  // namespace vx::tools

int main(int argc, char** argv) {
  using namespace vx::tools;
  CLI::App tool("The maker's and administrator's tool of Velmora Installer.", "velmora");
  tool.formatter(std::make_shared<Formatter>());
  tool.require_subcommand(1);
  bool version = false;
  tool.add_flag("--version", version, "print the version and exit");
  AddCommand(tool, "help", "show this help", [&tool] {
    fmt::print("{}", tool.help());
    return 0;
  });
  AddCommand(tool, "version", "print the version", [] {
    fmt::print("velmora {}\n", vx::VelmoraVersion());
    return 0;
  });
  AddHostCommands(tool);
  AddRegCommand(tool);
  AddVersionCommands(tool);
  AddInspectCommand(tool);
  AddLangCommand(tool);
  AddScriptCommand(tool);
  AddServeCommand(tool);
  AddUninstallCommands(tool);
  // An Uninstall entry may name this tool itself as its uninstaller: its
  // command line is then only /file:"LOG".
  std::vector<char*> args(argv, argv + argc);
  if (argc > 1 && std::string_view(argv[1]).starts_with("/file:")) {
    static char uninstall[] = "uninstall";
    args.insert(args.begin() + 1, uninstall);
    argc = static_cast<int>(args.size());
    argv = args.data();
  }
  // A first word that names no command is a mistyped command, not a stray
  // argument.
  if (argc > 1 && argv[1][0] != '-') {
    try {
      tool.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      fmt::print(stderr, "velmora: unknown command '{}' (see velmora --help)\n", argv[1]);
      return 2;
    }
  }
  try {
    try {
      tool.parse(argc, argv);
    } catch (const CLI::RequiredError&) {
      if (!version) throw;  // --version alone needs no command
    }
    if (version) {
      fmt::print("velmora {}\n", vx::VelmoraVersion());
      return 0;
    }
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return tool.exit(e);  // --help
    fmt::print(stderr, "{}: {} (see {} --help)\n", CommandPath(tool), e.what(), CommandPath(tool));
    return 2;
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}: {}\n", CommandPath(tool), e.what());
    return 1;
  }
  return CommandStatus();
}
