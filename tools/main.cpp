// velmora: the maker's and administrator's tool.
#include <cstdio>
#include <exception>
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
#include "tools/version_commands.h"

namespace vx::tools {
namespace {

void PrintUsage(std::FILE* out) {
  fmt::print(out,
             "usage: velmora <command> [arguments]\n"
             "       velmora --help | --version\n\n"
             "The maker's and administrator's tool of Velmora Installer.\n\n"
             "commands:\n");
  for (const Command& c : Commands()) fmt::print(out, "  {:<12} {}\n", c.name, c.summary);
}

int Help(std::span<const std::string_view>) {
  PrintUsage(stdout);
  return 0;
}

int Version(std::span<const std::string_view>) {
  fmt::print("velmora {}\n", VelmoraVersion());
  return 0;
}

constexpr Command kCommands[] = {
    {"help", "show this help", &Help},
    {"version", "print the version", &Version},
    {"expand", "show what path macros become on this host", &ExpandCommand},
    {"folders", "print this host's folders and special folders as JSON", &FoldersCommand},
    {"reg", "query, export and import the registry store", &RegCommand},
    {"stamp-version", "write a version note into an ELF file", &StampVersionCommand},
    {"file-version", "print the version a PE or ELF file carries", &FileVersionCommand},
    {"inspect", "print a container's structure as JSON, check or extract resources",
     &InspectCommand},
    {"lang", "build a language file from plain text, or print one as JSON", &LangCommand},
    {"script", "print an install script or undo log as JSON", &ScriptCommand},
    {"serve", "run a reference setup server over a folder", &ServeCommand},
};

}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}

}  // namespace vx::tools

int main(int argc, char** argv) {
  using vx::tools::Commands;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    vx::tools::PrintUsage(stderr);
    return 2;
  }
  std::string_view name = args.front();
  if (name == "--help" || name == "-h") name = "help";
  if (name == "--version") name = "version";
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    try {
      return c.run(std::span(args).subspan(1));
    } catch (const std::exception& e) {
      fmt::print(stderr, "velmora {}: {}\n", name, e.what());
      return 1;
    }
  }
  fmt::print(stderr, "velmora: unknown command '{}' (see velmora --help)\n", name);
  return 2;
}
