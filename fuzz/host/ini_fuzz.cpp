// Feeds arbitrary INI files to the profile calls. The input is a section
// line, a key line, a value line and the file's bytes. The file is read for
// the key, then the value is written and must read back (without its
// surrounding blanks), then the key is deleted and must be gone: whatever
// the file held, the calls neither crash nor lose their own change.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/strings.h"
#include "host/host_system.h"
#include "host/profile.h"

namespace {

constexpr std::string_view kFile = "fuzz.ini";

// Everything the profile calls touch lies in a temporary sandbox.
std::filesystem::path MakeSandbox() {
  std::string root = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) std::abort();
  ::setenv("VELMORA_ROOT", root.c_str(), 1);
  const std::filesystem::path windows = vx::CurrentHostLocations().Windows;
  std::filesystem::create_directories(windows);
  return windows / kFile;
}

std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = MakeSandbox();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view section = TakeLine(text);
  const std::string_view key = TakeLine(text);
  const std::string_view value = TakeLine(text);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), text.size());

  vx::GetPrivateProfileString(section, key, kFile);
  if (vx::WritePrivateProfileString(section, key, value, kFile)) {
    if (vx::GetPrivateProfileString(section, key, kFile) != vx::Trim(value)) std::abort();
    if (!vx::WritePrivateProfileString(section, key, std::nullopt, kFile)) std::abort();
    if (vx::GetPrivateProfileString(section, key, kFile).has_value()) std::abort();
  }
  return 0;
}
