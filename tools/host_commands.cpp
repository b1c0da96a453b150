#include "tools/host_commands.h"

#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "host/host_app.h"
#include "host/host_system.h"
#include "host/path_macros.h"

namespace vx::tools {

namespace {

int Expand(const std::vector<std::string>& texts) {
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  for (const std::string& text : texts) fmt::print("{}\n", ExpandPathMacros(text));
  return 0;
}

int Folders() {
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  Json json;
  for (const auto& [macro, value] : host.Macros()) json[std::string(macro)] = value;
  for (const auto& [macro, value] : app.Macros()) json[std::string(macro)] = value;
  Json& csidl = json["csidl"] = Json::object();
  for (int id : KnownSpecialFolders()) csidl[std::to_string(id)] = host.SpecialFolder(id);
  PrintJson(json);
  return 0;
}

}  // namespace

void AddHostCommands(CLI::App& tool) {
  auto texts = std::make_shared<std::vector<std::string>>();
  AddCommand(tool, "expand", "show what path macros become on this host",
             [texts] { return Expand(*texts); })
      ->add_option("TEXT", *texts, "a script path or text with macros such as <pf>App\\")
      ->required();
  AddCommand(tool, "folders", "print this host's folders and special folders as JSON", Folders);
}

}  // namespace vx::tools
