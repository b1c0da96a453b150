// Runs the real velmora tool and captures what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace vx::test {

struct ToolResult {
  int status = -1;
  std::string out;
};

// `arguments` are appended to the tool's path as they are (quote them). With
// `withErrors` standard error is captured too, after standard output.
inline ToolResult RunTool(const std::string& arguments, bool withErrors = false) {
  ToolResult r;
  const std::string command =
      std::string(VELMORA_TOOL) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace vx::test
