#include "tools/host_commands.h"

#include <string>

#include <fmt/core.h>

#include "host/host_app.h"
#include "host/host_system.h"
#include "host/path_macros.h"
#include "tools/json_writer.h"

namespace vx::tools {

int ExpandCommand(std::span<const std::string_view> args) {
  if (args.empty()) {
    fmt::print(stderr, "usage: velmora expand TEXT...\n");
    return 2;
  }
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  for (std::string_view text : args) fmt::print("{}\n", ExpandPathMacros(text));
  return 0;
}

int FoldersCommand(std::span<const std::string_view> args) {
  if (!args.empty()) {
    fmt::print(stderr, "usage: velmora folders\n");
    return 2;
  }
  TXHostSystem host(TXHostFolders::Leave);
  TXHostApp app;
  JsonWriter json;
  json.BeginObject();
  for (const auto& [macro, value] : host.Macros()) json.Key(macro).Value(value);
  for (const auto& [macro, value] : app.Macros()) json.Key(macro).Value(value);
  json.Key("csidl").BeginObject();
  for (int csidl : KnownSpecialFolders()) {
    json.Key(std::to_string(csidl)).Value(host.SpecialFolder(csidl));
  }
  json.EndObject().EndObject();
  fmt::print("{}\n", json.Text());
  return 0;
}

}  // namespace vx::tools
