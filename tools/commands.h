// The velmora tool's command line, on CLI11: every command and sub-command
// has --help; options may come before or after positional arguments; an
// unknown option or a missing argument is a one-line error with exit status
// 2. Each command file adds its commands to the tool with AddCommand.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "install/run_callback.h"

namespace vx::tools {

// Adds the sub-command `name` to `parent`. When the command line selects it,
// `run` runs and its answer becomes the tool's exit status. A command with
// sub-commands of its own gets no `run` and requires one of them.
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                     std::function<int()> run = {});

// The exit status the command that ran answered (0 when none ran).
int CommandStatus();

// The tool's JSON output: compact, keys in the order written, text that is
// not UTF-8 shown with replacement characters.
using Json = nlohmann::ordered_json;
void PrintJson(const Json& json);

// The progress of an install or undo run on standard output: one line per
// item, rewritten in place on a terminal.
TXRunCallback ProgressLine(bool terminal);

// The whole file; raises std::runtime_error naming the file and the reason
// when it is a folder or cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace vx::tools
