#include "tools/host_commands.h"

#include <string>

#include <fmt/core.h>

#include "host/host_app.h"
#include "host/host_system.h"
#include "host/path_macros.h"

namespace vx::tools {
namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

int ExpandCommand(std::span<const std::string_view> args) {
  if (args.empty()) {
    fmt::print(stderr, "usage: velmora expand TEXT...\n");
    return 2;
  }
  TXHostSystem host;
  TXHostApp app;
  for (std::string_view text : args) fmt::print("{}\n", ExpandPathMacros(text));
  return 0;
}

int FoldersCommand(std::span<const std::string_view> args) {
  if (!args.empty()) {
    fmt::print(stderr, "usage: velmora folders\n");
    return 2;
  }
  TXHostSystem host;
  TXHostApp app;
  std::string json = "{";
  for (const auto& [macro, value] : host.Macros())
    json += JsonString(macro) + ":" + JsonString(value) + ",";
  for (const auto& [macro, value] : app.Macros())
    json += JsonString(macro) + ":" + JsonString(value) + ",";
  json += "\"csidl\":{";
  const char* separator = "";
  for (int csidl : KnownSpecialFolders()) {
    json += fmt::format("{}\"{}\":{}", separator, csidl, JsonString(host.SpecialFolder(csidl)));
    separator = ",";
  }
  fmt::print("{}}}}}\n", json);
  return 0;
}

}  // namespace vx::tools
