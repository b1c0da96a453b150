// velmora serve: a reference setup server for makers and tests
// (docs/server.md). It answers the setup program's POST with the envelope
// built from DIR/answer and serves every other file of DIR by GET, with
// range requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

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
  // The envelope, with "{base}", "{app}" and "{ver}" in values replaced.
  // Format 1 payloads are digit-coded; throws std::invalid_argument for a
  // character that cannot be.
  std::string Envelope(std::string_view base, std::string_view app, std::string_view ver) const;
};

struct TXServeOptions {
  std::string Dir;
  std::string Bind = "127.0.0.1";
  uint16_t Port = 0;              // 0: any free port
  std::vector<std::string> Tls;  // the certificate and the key, for https
};

// Serves until SIGINT or SIGTERM; answers the exit status.
int RunServe(const TXServeOptions& options);
// Adds "velmora serve DIR [--port N] [--bind ADDR] [--tls CERT KEY]".
void AddServeCommand(CLI::App& tool);

}  // namespace vx::tools
