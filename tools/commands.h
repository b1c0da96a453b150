// The sub-commands of the velmora tool.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

struct Command {
  std::string_view name;
  std::string_view summary;
  // Runs with the arguments after the command name; answers the exit status.
  int (*run)(std::span<const std::string_view> args);
};

// Every command the tool offers, in the order --help lists them.
std::span<const Command> Commands();

}  // namespace vx::tools
