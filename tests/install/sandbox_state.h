// What a setup can change in a sandbox, to compare before and after: every
// entry with its mode (files with size and content hash, links with their
// target) and the whole registry store as exported text. And the sandbox
// as a desktop leaves it before any product of the maker is installed.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "host/host_system.h"
#include "host/reg_file.h"
#include "host/registry.h"
#include "install/uninstall_entry.h"
#include "test_support.h"

namespace vx::test {

struct SandboxState {
  std::vector<std::string> Entries;
  std::string Registry;
  bool operator==(const SandboxState&) const = default;
};

inline void PrintTo(const SandboxState& state, std::ostream* out) {
  for (const std::string& entry : state.Entries) *out << "\n  " << entry;
  // The export is UTF-16LE text of ASCII names here: its bytes without the
  // zero halves read as the text.
  std::string registry = state.Registry;
  registry.erase(std::remove(registry.begin(), registry.end(), '\0'), registry.end());
  *out << "\n" << registry;
}

// The state of the sandbox at `root`, but for the registry store's files
// (their content is the export) and the runtime folder (locks only, which
// the system clears at logout).
inline SandboxState SandboxStateOf(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  SandboxState state;
  const std::string store = DefaultRegistryPath().filename().string();
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string name = path.lexically_relative(root).string();
    if (name == "run") {
      it.disable_recursion_pending();
      continue;
    }
    if (path.filename().string().starts_with(store)) continue;
    struct stat st {};
    ::lstat(path.c_str(), &st);
    const unsigned mode = st.st_mode & 07777;
    if (S_ISLNK(st.st_mode)) {
      state.Entries.push_back(fmt::format("{} -> {}", name, fs::read_symlink(path).string()));
    } else if (S_ISDIR(st.st_mode)) {
      state.Entries.push_back(fmt::format("{}/ {:o}", name, mode));
    } else {
      const std::string bytes = ReadFileBytes(path);
      state.Entries.push_back(fmt::format("{} {:o} {} {:016x}", name, mode, bytes.size(),
                                          std::hash<std::string>{}(bytes)));
    }
  }
  std::sort(state.Entries.begin(), state.Entries.end());
  state.Registry = ExportRegFile(*OpenRegistry());
  return state;
}

// Makes the sandbox of `host` look like a desktop before the maker's
// products come: the standard folders, the applications menu, the
// programs folders; in the registry the Uninstall key and the maker's key
// with a value of another product.
inline void PrepareDesktop(const TXHostSystem& host) {
  host.SpecialFolder(2);
  std::filesystem::create_directories(host.WinProgramFiles());
  std::filesystem::create_directories(host.ProgramFiles());
  auto registry = OpenRegistry();
  registry->CreateKey(HKEY_CURRENT_USER, kUninstallKey);
  registry->CreateKey(HKEY_CURRENT_USER, "Software\\Maker");
  registry->WriteValue(HKEY_CURRENT_USER, "Software\\Maker", "Owner",
                       TXRegValue::String("another product"));
}

}  // namespace vx::test
