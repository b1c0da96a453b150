// The setup program's tests: a small product packed with `velmora pack`,
// served by `velmora serve` on 127.0.0.1, installed for real into a
// sandbox by the real program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../net/net_servers.h"
#include "../tools/run_tool.h"
#include "host/host_system.h"
#include "test_support.h"

namespace vx::test {

namespace fs = std::filesystem;

// Quoted for the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// samples.txt belongs to component 1, the Samples item, so only runs that keep Samples install it;
// the tree folder is copied whole into the install folder.
inline constexpr const char* kManifest = R"(
[script]
Title = "Corvessa"
DefaultFolderName = "<pf>Corvessa\\"
DefaultGroupName = "Corvessa"
UIExt = "Corvessa"
optShowCreateDesktopShortcut = true

[[script.AppItems]]
Title = "Corvessa"
Version = "5.3.0.1"
optSaveLog = true
optRequired = true
Folder = "<install>"
Launch = "<install>corvessa"
Mutex = "CorvessaRunning"
MutexTitle = "Corvessa"
UILog = "<ui>Corvessa.dat"
UIExe = "<install>uninstall"

# The folders of the undo log.
[[items]]
class = "TXUIFolderItem"
FolderName = "<wpf>Uninstall Information"

[[items]]
class = "TXUIFolderItem"
FolderName = "<ui>"

[[items]]
class = "TXUIComponentItem"
Title = "Samples"
AppIdx = 0
Idx = 1

[[items]]
dir = "tree"
to = "<install>"

[[items]]
class = "TXUIFileItem"
Section = "isFile"
Component = 1
FileName = "<install>samples.txt"
Data = "samples.txt"
SaveUndo = true

[[items]]
class = "TXUIGroupItem"
Section = "isGroup"
GroupName = "<group>"
SaveUndo = true
)";

class SetupProgram : public ::testing::Test {
 protected:
  // Status stays -1 unless a run fills it.
  struct Result {
    int Status = -1;
    std::string Out, Err;
  };

  void SetUp() override {
    TXHostSystem host;
    programFiles_ = host.ProgramFiles();
    // The tests look here for the group folders the setup creates.
    programs_ = host.SpecialFolder(2);
    // The data folder sits beside the sandbox root rather than in it, named after it: a root
    // /tmp/sb gives /tmp/sb-data; TearDown removes it.
    data_ = sandbox_.Root().parent_path() / (sandbox_.Root().filename().string() + "-data");
    fs::create_directories(data_);
  }
  void TearDown() override { fs::remove_all(data_); }

  // Packs the product with `velmora pack` and serves it with this answer,
  // with the arguments of `velmora serve` given.
  void ServeProduct(const std::string& answer, const std::vector<std::string>& serve = {}) {
    const fs::path product = data_ / "product";
    WriteFile(product / "manifest.toml", kManifest);
    WriteFile(product / "tree" / "corvessa", "#!/bin/sh\necho Corvessa\n");
    WriteFile(product / "tree" / "readme.txt", "Corvessa\n");
    WriteFile(product / "samples.txt", "samples\n");
    const fs::path site = data_ / "site";
    fs::create_directories(site / "data");
    // The packed file lands at site/data/base.dat, the path an answer's files =
    // {base}/data/base.dat line names.
    const ToolResult packed = Velmora("pack " + Quoted((product / "manifest.toml").string()) +
                                      " -o " + Quoted((site / "data" / "base.dat").string()));
    ASSERT_EQ(packed.status, 0) << packed.out;
    WriteFile(site / "answer", answer);
    // Each call replaces the previous server.
    server_ = std::make_unique<ServeProcess>(site, serve);
  }
  // Needs ServeProduct first, since server_ is empty until then.
  std::string ServerUrl() const { return server_->Base() + "/cgi/esetup/qlmsetup.php"; }

  // Runs velmora-setup in the sandbox with no terminal for input.
  Result Setup(const std::vector<std::string>& arguments) const {
    return Run(VELMORA_SETUP, arguments);
  }
  // Standard input is /dev/null so no terminal can answer; standard error goes to a file because
  // the command's result carries only standard output, and the file is read back into Err.
  Result Run(const std::string& program, const std::vector<std::string>& arguments) const {
    const fs::path err = data_ / "stderr.txt";
    std::string command =
        "(env VELMORA_ROOT=" + Quoted(sandbox_.Root().string()) + " " + Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " </dev/null 2>" + Quoted(err.string()) + ")";
    const ToolResult r = RunCommandLine(command);
    return {r.status, r.out, ReadFileBytes(err)};
  }
  // Runs with the same VELMORA_ROOT, so the tool sees what the setup installed into the sandbox.
  ToolResult Velmora(const std::string& arguments) const {
    return RunTool(arguments + " </dev/null", true,
                   "env VELMORA_ROOT=" + Quoted(sandbox_.Root().string()) + " ");
  }

  fs::path Installed(const std::string& relative) const {
    // Matches the manifest's DefaultFolderName, the folder a typical run installs into.
    return fs::path(programFiles_) / "Corvessa" / relative;
  }

  Sandbox sandbox_;
  std::string programFiles_;
  std::string programs_;
  fs::path data_;
  std::unique_ptr<ServeProcess> server_;
};

}  // namespace vx::test
