// Shared helpers of the install tests that touch the host: a sandbox with
// the install classes registered and a clean run context, files with a
// version resource, and the sandbox's registry store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "binary_fixtures.h"
#include "core/error.h"
#include "host/file_version.h"
#include "host/registry.h"
#include "install/run_context.h"
#include "install/script.h"
#include "persist/persist_classes.h"
#include "test_support.h"

namespace vx::test {

class InstallSandbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }
  void SetUp() override {
    ClearError();
    RunContext().Reset();
    RunContext().CurrentLgID = 9;
  }
  void TearDown() override { RunContext().Reset(); }

  // A path in the sandbox, as text.
  std::string At(const std::string& relative) const {
    return (sandbox_.Root() / relative).string();
  }
  // Writes `bytes` at `path`, making its folder.
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Writes a program whose version resource holds `version`.
  static void WriteProgram(const std::string& path, const VersionRecord& version) {
    WriteFile(path, BuildPe({false, true, version.Major << 16 | version.Minor,
                             version.Release << 16 | version.Build}));
  }
  // The sandbox's registry store, made when missing.
  static std::unique_ptr<INxRegistry> Registry() { return OpenRegistry(); }

  Sandbox sandbox_;
};

}  // namespace vx::test
