#include "tools/version_commands.h"

#include <string>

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
    const size_t dot = text.find('.');
    auto value = ParseUInt64(text.substr(0, dot));
    if (!value || *value > 0xFFFFFFFFu) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

}  // namespace

int StampVersionCommand(std::span<const std::string_view> args) {
  if (args.size() != 2 || !IsFullVersion(args[1])) {
    fmt::print(stderr, "usage: velmora stamp-version FILE MAJOR.MINOR.RELEASE.BUILD\n");
    return 2;
  }
  StampElfVersion(std::string(args[0]), VersionRecord::FromText(args[1]));
  return 0;
}

int FileVersionCommand(std::span<const std::string_view> args) {
  if (args.size() != 1) {
    fmt::print(stderr, "usage: velmora file-version FILE\n");
    return 2;
  }
  fmt::print("{}\n", FileVersion(args[0]).ToText());
  return 0;
}

}  // namespace vx::tools
