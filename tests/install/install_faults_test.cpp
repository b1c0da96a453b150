// Faults of the disk during a real install run, injected through the file
// layer: a disk that fills up, a read-only folder, a file another program
// holds open. Whatever the item's error option, no file is left
// half-written under its name, the undo log on disk loads, and the
// uninstaller run on it afterwards removes exactly what the run installed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/fault_file_layer.h"
#include "install/install_run.h"
#include "install/uninstaller.h"
#include "product_script.h"
#include "sandbox_state.h"
#include "tests/install/install_run_support.h"

namespace vx::test {
namespace {

TEST_F(InstallRunTest, AFaultyDiskLeavesWhatTheUninstallerRemovesExactly) {
  PrepareDesktop(*host_);
  struct Case {
    const char* Name;
    std::function<void(TXFaultInjectingFileLayer&)> Fault;
    const char* Refused;  // the file or folder the fault keeps off the disk
  };
  const Case cases[] = {
      {"disk full at the first file", [](auto& f) { f.FailWritesAfter(0); }, "bin/Corvessa"},
      {"disk full at the large file", [](auto& f) { f.FailWritesAfter(1000); },
       "data/Corvessa.dat"},
      {"read-only data folder", [&](auto& f) { f.AddReadOnlyFolder(Installed("data").string()); },
       "data/Corvessa.dat"},
      {"readme in use", [&](auto& f) { f.AddFileInUse(Installed("readme.txt").string()); },
       "readme.txt"},
  };
  const SandboxState before = SandboxStateOf(sandbox_.Root());
  for (const Case& c : cases) {
    for (const TXUIErrorOptions errors : {eoAbort, eoShow, eoIgnore}) {
      SCOPED_TRACE(fmt::format("{}, {}", c.Name,
                               errors == eoAbort  ? "eoAbort"
                               : errors == eoShow ? "eoShow"
                                                  : "eoIgnore"));
      RunContext().Reset();
      RunContext().CurrentLgID = kDefaultLgID;
      RunContext().InstallFolder = WithTrailingDelim(sandbox_.Root() / "opt/Corvessa");
      RunContext().GroupName = "Corvessa";
      script_ = ProductScript("Corvessa");
      for (int i = 0; i < script_->Items.Count(); ++i)
        script_->Items.Items(i).ErrorOptions = errors;
      TXFaultInjectingFileLayer faults(HostFileLayer());
      c.Fault(faults);
      SetFileLayer(&faults);
      const bool completed = InstallRun(*script_, {});
      SetFileLayer(nullptr);

      EXPECT_EQ(completed, errors != eoAbort);
      EXPECT_FALSE(fs::exists(Installed(c.Refused)));
      EXPECT_TRUE(fs::exists(Installed("")));  // what ran before the fault stays
      ExpectNoFileHalfWritten(*script_, sandbox_.Root());
      const fs::path path = UndoFolder() / "Corvessa.log";
      auto log = New<TXUndo>();
      ASSERT_TRUE(LoadUndoLog(*log, path));
      const TXUninstallReport report = Uninstall(*log, path, {});
      EXPECT_TRUE(report.Complete);
      EXPECT_EQ(SandboxStateOf(sandbox_.Root()), before);
    }
  }
}

}  // namespace
}  // namespace vx::test
