/*
 * Registers two sub-commands that show how the host layer resolves paths. expand builds the host
 * system, host application and install-engine macro providers in start-up order, copies the
 * --install, --group, --old and --ui values into the run context before the engine provider is
 * made, and then prints each text's expansion on its own line. folders merges the host's and the
 * application's macro values into one JSON object and adds a csidl object that maps each known
 * special-folder number to its folder. The options live in a shared ExpandArguments that the
 * command's callback keeps.
 */
#include "tools/host_commands.h"

#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "host/host_app.h"
#include "host/host_system.h"
#include "host/path_macros.h"
#include "install/engine_macros.h"
#include "install/run_context.h"

namespace vx::tools {

namespace {

struct ExpandArguments {
  std::vector<std::string> Texts;
  // The run context's values behind the install engine's macros.
  std::string Install, Group, Old, Undo;
};

int Expand(const ExpandArguments& args) {
  // The providers in the order of start-up: host system, host application,
  // install engine.
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  TXRunContext& context = RunContext();
  context.InstallFolder = args.Install;
  context.GroupName = args.Group;
  context.OldFolder = args.Old;
  context.UndoFolder = args.Undo;
  const TXEngineMacros engine;
  // The host, app and engine providers are locals, so they stay alive through every expansion and
  // end only after the loop.
  for (const std::string& text : args.Texts) fmt::print("{}\n", ExpandPathMacros(text));
  return 0;
}

int Folders() {
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  Json json;
  for (const auto& [macro, value] : host.Macros()) json[std::string(macro)] = value;
  // A macro that both providers name keeps the application's value, because it is written second.
  for (const auto& [macro, value] : app.Macros()) json[std::string(macro)] = value;
  Json& csidl = json["csidl"] = Json::object();
  // The keys are the ids as decimal strings, so id 5 becomes "5".
  for (int id : KnownSpecialFolders()) csidl[std::to_string(id)] = host.SpecialFolder(id);
  PrintJson(json);
  return 0;
}

}  // namespace

void AddHostCommands(CLI::App& tool) {
  // The callback holds the shared_ptr, so the fields that CLI11 fills outlive this function.
  auto args = std::make_shared<ExpandArguments>();
  CLI::App* expand = AddCommand(tool, "expand", "show what path macros become on this host",
                                [args] { return Expand(*args); });
  expand->add_option("TEXT", args->Texts, "a script path or text with macros such as <pf>App\\")
      ->required();
  expand
      ->add_option("--install", args->Install,
                   "the value of <install>, the installation folder with its trailing separator")
      ->type_name("DIR");
  expand->add_option("--group", args->Group, "the value of <group>, the program group")
      ->type_name("NAME");
  expand->add_option("--old", args->Old, "the value of <old>, the folder of an older version")
      ->type_name("DIR");
  expand->add_option("--ui", args->Undo, "the value of <ui>, the folder of the undo logs")
      ->type_name("DIR");
  AddCommand(tool, "folders", "print this host's folders and special folders as JSON", Folders);
}

}  // namespace vx::tools
