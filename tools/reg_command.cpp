/*
 * Implements the "velmora reg" subcommands query, export and import over the registry store. Query
 * and export open the store read-only and parse their key with RequirePath. A path without a
 * registry root throws ERegistryError, and an absent key prints to stderr and returns status 1.
 * Import opens the store without the read-only access the other two ask for and hands the whole
 * file to ImportRegFile. AddRegCommand keeps each subcommand's arguments in a shared_ptr captured
 * by its action, so the values CLI11 fills in are still alive when the action runs.
 */
#include "tools/reg_command.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <fmt/core.h>

#include "host/reg_file.h"
#include "host/registry.h"

namespace vx::tools {
namespace {

// Throws instead of returning an empty optional, so every caller can use the path at once.
TXRegPath RequirePath(std::string_view text) {
  auto path = ParseRegPath(text);
  if (!path) throw ERegistryError(fmt::format("'{}' does not start with a registry root", text));
  return *path;
}

// The value's data as the query shows it.
std::string DataText(const TXRegValue& value) {
  // Tries the typed views in a fixed order: string, DWORD, QWORD, then multi-string. Any other
  // value falls through to the raw bytes.
  if (auto text = value.AsString()) return *text;
  if (auto d = value.AsDword()) return fmt::format("0x{:x}", *d);
  if (auto q = value.AsQword()) return fmt::format("0x{:x}", *q);
  if (auto lines = value.AsMultiString()) {
    std::string joined;
    // The literal backslash-zero goes before each line once joined has text, so {"a","b"} prints
    // as a\0b.
    for (const std::string& line : *lines) joined += (joined.empty() ? "" : "\\0") + line;
    return joined;
  }
  std::string hex;
  // Two upper-case hex digits per byte with no separator, so bytes 0x0A 0xFF print as 0AFF.
  for (unsigned char c : value.Data) hex += fmt::format("{:02X}", c);
  return hex;
}

int Query(std::string_view keyText) {
  const TXRegPath path = RequirePath(keyText);
  auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  // An absent key is reported with status 1 before any values or sub-keys are read.
  if (!registry->KeyExists(path.Root, path.Key)) {
    fmt::print(stderr, "velmora reg: key not found: {}\n", keyText);
    return 1;
  }
  // The key's canonical text is the heading and also the prefix of every sub-key line printed
  // below.
  const std::string name = RegPathText(path.Root, path.Key);
  fmt::print("{}\n", name);
  for (const TXRegNamedValue& v : registry->Values(path.Root, path.Key)) {
    // A value with an empty name is the key's default value.
    fmt::print("    {}    {}    {}\n", v.Name.empty() ? "(Default)" : v.Name,
               RegTypeName(v.Value.Type), DataText(v.Value));
  }
  const auto subKeys = registry->SubKeys(path.Root, path.Key);
  // A blank line separates the values from the sub-keys only when there are sub-keys to list.
  if (!subKeys.empty()) fmt::print("\n");
  for (const std::string& sub : subKeys) fmt::print("{}\\{}\n", name, sub);
  return 0;
}

struct ExportArguments {
  std::string key, output;
};

int Export(const ExportArguments& a) {
  std::optional<TXRegPath> from;
  // An empty KEY leaves from unset, and ExportRegFile then exports the whole store.
  if (!a.key.empty()) from = RequirePath(a.key);
  const std::string& output = a.output;
  auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  if (from && !registry->KeyExists(from->Root, from->Key)) {
    fmt::print(stderr, "velmora reg: key not found: {}\n", RegPathText(from->Root, from->Key));
    return 1;
  }
  const std::string text = ExportRegFile(*registry, from);
  // Binary mode writes the text byte for byte, without line-ending translation.
  std::ofstream out{std::string(output), std::ios::binary};
  out << text;
  // Closing before the check makes a failed final flush show in the stream state.
  out.close();
  if (!out) throw std::runtime_error(fmt::format("{}: cannot write", output));
  return 0;
}

int Import(const std::string& file) {
  const std::string bytes = ReadFileBytes(file);
  auto registry = OpenRegistry();
  ImportRegFile(*registry, bytes, file);
  return 0;
}

constexpr const char* kKeyHelp = "a full key path such as HKCU\\Software\\Maker";

}  // namespace

void AddRegCommand(CLI::App& tool) {
  CLI::App* reg = AddCommand(tool, "reg", "query, export and import the registry store");

  // The shared string outlives this function, because the query action holds a copy of the
  // pointer.
  auto key = std::make_shared<std::string>();
  AddCommand(*reg, "query", "print a key's values and sub-keys", [key] { return Query(*key); })
      ->add_option("KEY", *key, kKeyHelp)
      ->required();

  auto exported = std::make_shared<ExportArguments>();
  CLI::App* exportCommand = AddCommand(
      *reg, "export", "write a key and everything below it (or the whole store) as a .reg file",
      [exported] { return Export(*exported); });
  exportCommand->add_option("KEY", exported->key, kKeyHelp);
  exportCommand->add_option("-o,--output", exported->output, "the .reg file to write")->required();

  auto file = std::make_shared<std::string>();
  AddCommand(*reg, "import", "apply a .reg file, all of it or nothing",
             [file] { return Import(*file); })
      ->add_option("FILE", *file, "a .reg file (UTF-16LE or UTF-8)")
      ->required();
}

}  // namespace vx::tools
