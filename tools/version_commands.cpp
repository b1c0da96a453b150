/*
 * Registers two sub-commands on the tool. stamp-version fills a shared Arguments object from its
 * two positional options, checks VERSION with kFullVersion, and then writes the parsed record into
 * the ELF file. file-version makes the file's path absolute, reads its version and prints its text
 * form, turning a read error into an exception that names the file. The option values live in
 * shared_ptr objects captured by the callbacks, so they stay alive after AddVersionCommands
 * returns and until CLI11 runs the chosen command.
 */
#include "tools/version_commands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/elf_version.h"
#include "host/file_version.h"

namespace vx::tools {

namespace {

// Exactly four decimal numbers joined by ".", each fitting 32 bits.
bool IsFullVersion(std::string_view text) {
  int parts = 0;
  for (;;) {
    // For the last part find gives npos, and substr(0, npos) takes the rest of the text, so every
    // part goes through the same check.
    const size_t dot = text.find('.');
    auto value = ParseUInt64(text.substr(0, dot));
    // A part above 32 bits rejects the whole text, as in "1.2.3.4294967296".
    if (!value || *value > 0xFFFFFFFFu) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Counts after every part has parsed: "1.2.3" gives 3 and "1.2.3.4.5" gives 5, so both fail.
  return parts == 4;
}

const CLI::Validator kFullVersion(
    [](const std::string& text) {
      // CLI11 treats an empty string from a validator as acceptance and any other string as its
      // error message.
      return IsFullVersion(text) ? std::string()
                                 : fmt::format("'{}' is not MAJOR.MINOR.RELEASE.BUILD", text);
    },
    "MAJOR.MINOR.RELEASE.BUILD");

struct Arguments {
  std::string file, version;
};

int FileVersion(const std::string& file) {
  std::error_code ec;
  const VersionRecord version = vx::FileVersion(std::filesystem::absolute(file).string(), ec);
  // The message starts with the path as the user typed it, not the absolute path that was read.
  if (ec) throw std::runtime_error(fmt::format("{}: {}", file, ec.message()));
  fmt::print("{}\n", version.ToText());
  return 0;
}

}  // namespace

void AddVersionCommands(CLI::App& tool) {
  auto stamp = std::make_shared<Arguments>();
  CLI::App* command =
      AddCommand(tool, "stamp-version", "write a version note into an ELF file", [stamp] {
        StampElfVersion(stamp->file, VersionRecord::FromText(stamp->version));
        return 0;
      });
  command->add_option("FILE", stamp->file, "the ELF file")->required();
  command->add_option("VERSION", stamp->version, "four numbers, such as 1.2.3.4")
      ->required()
      ->check(kFullVersion);

  auto read = std::make_shared<std::string>();
  AddCommand(tool, "file-version", "print the version a PE or ELF file carries",
             [read] { return FileVersion(*read); })
      ->add_option("FILE", *read, "a PE or ELF file")
      ->required();
}

}  // namespace vx::tools
