// velmora serve: a reference setup server for makers and tests
// (docs/server.md). It answers the setup program's POST with the envelope
// built from DIR/answer and serves every other file of DIR by GET, with
// range requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/serve_answer.h"

namespace vx::tools {

struct TXServeOptions {
  std::string Dir;
  std::string Bind = "127.0.0.1";
  uint16_t Port = 0;             // 0: any free port
  std::vector<std::string> Tls;  // the certificate and the key, for https
};

// Serves until SIGINT or SIGTERM; answers the exit status.
int RunServe(const TXServeOptions& options);
// Adds "velmora serve DIR [--port N] [--bind ADDR] [--tls CERT KEY]".
void AddServeCommand(CLI::App& tool);

}  // namespace vx::tools
