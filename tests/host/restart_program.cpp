// Test helper for the restart. Started as "restart_program restart MODE LG
// [unprivileged]" it restarts onto a copy of itself; started by a restart it
// reports the parameters it received, deletes its predecessor's backup and
// reports whether that is gone. Everything goes to standard output as
// name=value lines.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "host/host_system.h"
#include "host/params.h"
#include "host/process.h"
#include "host/restart.h"

namespace {

void Report(std::string_view name, std::string_view value) {
  std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(value.size()), value.data());
  std::fflush(stdout);
}

int RestartOntoCopy(bool typical, int lg) {
  vx::TXHostSystem host;
  std::ifstream in(vx::RunningProgramPath(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  bool terminated = false;
  try {
    vx::Restart(std::as_bytes(std::span(bytes)), {typical, lg, [&] { terminated = true; }, {}});
  } catch (const vx::EXError& e) {
    Report("error", e.what());
    return 1;
  }
  Report("terminated", terminated ? "1" : "0");
  return 0;
}

int ReportRestarted() {
  const vx::TNxParams params;
  Report("program", vx::RunningProgramPath().string());
  for (const char* name : {"mode", "lg", "d"}) {
    if (params.HasParam(name)) Report(name, params.GetParam(name));
  }
  if (params.HasParam("d")) {
    vx::RemoveRestartBackup(params.GetParam("d"));
    Report("backup_left", std::filesystem::exists(params.GetParam("d")) ? "1" : "0");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "restart") {
    // The unprivileged user cannot write to a root-owned read-only folder,
    // which root always can.
    if (args.size() == 4 && args[3] == "unprivileged" && ::geteuid() == 0 &&
        (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      Report("error", "cannot drop privileges");
      return 3;
    }
    return RestartOntoCopy(args[1] == "t", std::stoi(std::string(args[2])));
  }
  return ReportRestarted();
}
