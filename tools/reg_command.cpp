#include "tools/reg_command.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <fmt/core.h>

#include "host/reg_file.h"
#include "host/registry.h"

namespace vx::tools {
namespace {

constexpr std::string_view kUsage =
    "usage: velmora reg query KEY\n"
    "       velmora reg export [KEY] -o FILE.reg\n"
    "       velmora reg import FILE.reg\n"
    "KEY is a full key path such as HKCU\\Software\\Maker.\n";

int Usage() {
  fmt::print(stderr, "{}", kUsage);
  return 2;
}

TXRegPath RequirePath(std::string_view text) {
  auto path = ParseRegPath(text);
  if (!path) throw ERegistryError(fmt::format("'{}' does not start with a registry root", text));
  return *path;
}

// The value's data as the query shows it.
std::string DataText(const TXRegValue& value) {
  if (auto text = value.AsString()) return *text;
  if (auto d = value.AsDword()) return fmt::format("0x{:x}", *d);
  if (auto q = value.AsQword()) return fmt::format("0x{:x}", *q);
  if (auto lines = value.AsMultiString()) {
    std::string joined;
    for (const std::string& line : *lines) joined += (joined.empty() ? "" : "\\0") + line;
    return joined;
  }
  std::string hex;
  for (unsigned char c : value.Data) hex += fmt::format("{:02X}", c);
  return hex;
}

int Query(std::string_view keyText) {
  const TXRegPath path = RequirePath(keyText);
  auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  if (!registry->KeyExists(path.Root, path.Key)) {
    fmt::print(stderr, "velmora reg: key not found: {}\n", keyText);
    return 1;
  }
  const std::string name = RegPathText(path.Root, path.Key);
  fmt::print("{}\n", name);
  for (const TXRegNamedValue& v : registry->Values(path.Root, path.Key)) {
    fmt::print("    {}    {}    {}\n", v.Name.empty() ? "(Default)" : v.Name,
               RegTypeName(v.Value.Type), DataText(v.Value));
  }
  const auto subKeys = registry->SubKeys(path.Root, path.Key);
  if (!subKeys.empty()) fmt::print("\n");
  for (const std::string& sub : subKeys) fmt::print("{}\\{}\n", name, sub);
  return 0;
}

int Export(std::span<const std::string_view> args) {
  std::optional<TXRegPath> from;
  std::string_view output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (!from) {
      from = RequirePath(args[i]);
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  if (from && !registry->KeyExists(from->Root, from->Key)) {
    fmt::print(stderr, "velmora reg: key not found: {}\n", RegPathText(from->Root, from->Key));
    return 1;
  }
  const std::string text = ExportRegFile(*registry, from);
  std::ofstream out{std::string(output), std::ios::binary};
  out << text;
  out.close();
  if (!out) throw std::runtime_error(fmt::format("{}: cannot write", output));
  return 0;
}

int Import(std::string_view file) {
  std::ifstream in{std::string(file), std::ios::binary};
  if (!in) throw std::runtime_error(fmt::format("{}: cannot open", file));
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto registry = OpenRegistry();
  ImportRegFile(*registry, bytes, file);
  return 0;
}

}  // namespace

int RegCommand(std::span<const std::string_view> args) {
  if (args.empty()) return Usage();
  const std::string_view verb = args[0];
  if (verb == "query" && args.size() == 2) return Query(args[1]);
  if (verb == "export") return Export(args.subspan(1));
  if (verb == "import" && args.size() == 2) return Import(args[1]);
  return Usage();
}

}  // namespace vx::tools
