// Runs the real velmora tool and captures what it prints.
#pragma once

#include <openssl/evp.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace vx::test {

struct ToolResult {
  int status = -1;
  std::string out;
};

// Runs `command` through the shell and captures its standard output (and
// standard error after it with `withErrors`).
inline ToolResult RunCommandLine(const std::string& command, bool withErrors = false) {
  ToolResult r;
  FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `arguments` are appended to the tool's path as they are (quote them). With
// `withErrors` standard error is captured too, after standard output.
// `prefix` comes before the tool's path (an "env ..." for its environment).
inline ToolResult RunTool(const std::string& arguments, bool withErrors = false,
                          const std::string& prefix = {}) {
  return RunCommandLine(prefix + std::string(VELMORA_TOOL) + " " + arguments, withErrors);
}

// The SHA-256 of `bytes` in lower-case hexadecimal, as the tool reports it.
inline std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

}  // namespace vx::test
