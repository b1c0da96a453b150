// The answer file of velmora serve (docs/server.md): what the reference
// setup server answers to the setup program's POST.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::tools {

// The answer file: "name = value" lines; "#" starts a comment line. The
// names "path", "status" and "format" set the envelope, every other name is
// a payload key, and "key.LANG" adds a language variant to the key.
struct TXServeAnswer {
  std::string Path = "/cgi/esetup/qlmsetup.php";
  int Status = 1;
  int Format = 0;
  // Payload keys in the order of their first line: the plain value and the
  // (language, value) variants.
  struct Key {
    std::string Name;
    std::string Plain;
    std::vector<std::pair<std::string, std::string>> Variants;
  };
  std::vector<Key> Keys;

  // Throws std::runtime_error naming the line of a malformed file.
  static TXServeAnswer Read(const std::filesystem::path& file);
  // The same for the file's bytes; `source` names the file in errors.
  static TXServeAnswer Parse(std::string_view bytes, std::string_view source);
  // The envelope, with "{base}", "{app}" and "{ver}" in values replaced.
  // Format 1 payloads are digit-coded; throws std::invalid_argument for a
  // character that cannot be.
  std::string Envelope(std::string_view base, std::string_view app, std::string_view ver) const;
};

}  // namespace vx::tools
