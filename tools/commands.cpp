/*
 * Implements the tool's command helpers. AddCommand gives each runnable sub-command a callback
 * that stores its answer in a file-level status, which CommandStatus reads once parsing has run
 * that callback. The other helpers print JSON and progress lines and read whole files.
 */
#include "tools/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/core.h>

namespace vx::tools {

namespace {

// Written only by the callback of the command that ran, so it stays 0 when none ran.
int gStatus = 0;

}  // namespace

CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                     std::function<int()> run) {
  CLI::App* command = parent.add_subcommand(name, summary);
  if (run) {
    // The lambda takes ownership of `run`, so it outlives this call.
    command->callback([run = std::move(run)] { gStatus = run(); });
  } else {
    command->require_subcommand(1);
  }
  return command;
}

int CommandStatus() {
  return gStatus;
}

void PrintJson(const Json& json) {
  fmt::print("{}\n", json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TXRunCallback ProgressLine(bool terminal) {
  return [terminal](TXUISection, int32_t percent, const std::string& target) {
    if (terminal) {
      // "\r" returns to the line start and "\033[K" erases it, so each item overwrites the last;
      // the flush is needed because no newline ends the line.
      fmt::print("\r\033[K[{:3}%] {}", percent, target);
      std::fflush(stdout);
    } else {
      fmt::print("[{:3}%] {}\n", percent, target);
    }
  };
}

std::string ReadFileBytes(const std::string& path) {
  std::error_code ec;
  // Using the error_code form means a path that cannot be checked is treated as not a folder and
  // reaches the open below.
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(fmt::format("{}: is a folder", path));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("{}: {}", path, std::strerror(errno)));
  std::ostringstream bytes;
  try {
    bytes << in.rdbuf();
  } catch (const std::ios_base::failure&) {
    throw std::runtime_error(fmt::format("{}: cannot be read", path));
  }
  return bytes.str();
}

}  // namespace vx::tools
