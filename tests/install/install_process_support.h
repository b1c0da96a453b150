// The fixture of the tests that run setups and uninstallers as separate
// processes of the real velmora tool in a sandbox prepared as a desktop,
// with install data written beside it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "../tools/run_tool.h"
#include "host/host_system.h"
#include "host/registry.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "install/uninstall_entry.h"
#include "persist/persist_classes.h"
#include "sandbox_state.h"
#include "test_support.h"

namespace vx::test {

namespace fs = std::filesystem;

// A started velmora tool whose standard output and error are read at the
// end, so that several can run at once.
class TXToolProcess {
 public:
  explicit TXToolProcess(const std::string& arguments)
      : pipe_(::popen((std::string(VELMORA_TOOL) + " " + arguments + " </dev/null 2>&1").c_str(),
                      "r")) {}
  ~TXToolProcess() {
    if (pipe_ != nullptr) Finish();
  }
  TXToolProcess(const TXToolProcess&) = delete;
  TXToolProcess& operator=(const TXToolProcess&) = delete;

  ToolResult Finish() {
    ToolResult r;
    if (pipe_ == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe_)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe_);
    pipe_ = nullptr;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

 private:
  FILE* pipe_;
};

class InstallProcesses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
    // The sandboxes live in memory where the host offers it: every setup
    // flushes the file system it wrote to, which takes seconds per run on a
    // disk busy with other work, and these tests are about processes, not
    // about the disk.
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
  }
  void SetUp() override { Reset(); }
  void TearDown() override {
    sandbox_.reset();
    fs::remove_all(data_);
  }

  // A fresh sandbox as a desktop leaves it (PrepareDesktop).
  void Reset() {
    sandbox_.reset();
    sandbox_.emplace();
    PrepareDesktop(TXHostSystem());
    if (data_.empty()) {
      data_ = sandbox_->Root().parent_path() / (sandbox_->Root().filename().string() + "-data");
      fs::create_directories(data_);
    }
  }

  const fs::path& Root() const { return sandbox_->Root(); }

  std::string Save(TXInstall& script, const std::string& name) const {
    const std::string path = (data_ / name).string();
    EXPECT_TRUE(SaveObjectToFile<TXInstallFiler>(script, 0, path));
    return path;
  }

  SandboxState State() const { return SandboxStateOf(Root()); }

  // The undo log the product's Uninstall entry hands to the uninstaller;
  // empty when there is no entry.
  static std::string UndoLogOf(const std::string& product) {
    auto value =
        OpenRegistry()->ReadValue(UninstallRoot(), UninstallEntryKey(product), "UninstallString");
    return value ? LogFromUninstallString(value->AsString().value_or("")) : std::string();
  }

  static ToolResult Install(const std::string& data) {
    return TXToolProcess("install '" + data + "' --yes").Finish();
  }
  static ToolResult Uninstall(const std::string& log) {
    return TXToolProcess("uninstall --file '" + log + "' --yes").Finish();
  }

  std::optional<Sandbox> sandbox_;
  fs::path data_;
};

}  // namespace vx::test
