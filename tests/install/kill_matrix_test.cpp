// The kill matrix: a setup killed with SIGKILL at every point of its run
// (the start of every item, every change of the disk), then run again to
// completion with the real velmora tool and uninstalled with it, leaves the
// sandbox exactly as it was before the first run: every file with its mode
// and content, every folder, and the registry store.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "install_process_support.h"
#include "product_script.h"

namespace vx::test {
namespace {

struct KillPoint {
  std::string Where;  // "stopped at N: WHAT", or "completed after M points"
  bool Stopped = false;
};

// Runs the stopping program up to point `n` and kills it there with
// SIGKILL; answers what it reported.
KillPoint KillAt(const std::string& data, uint64_t n) {
  Child child = StartChild({VELMORA_STOPPING_INSTALL, data, std::to_string(n)});
  KillPoint point;
  point.Where = ReadLine(child.Out);
  point.Stopped = point.Where.starts_with("stopped at ");
  if (point.Stopped) {
    int status = 0;
    while (::waitpid(child.Pid, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSTOPPED(status)) << point.Where;
    ::kill(child.Pid, SIGKILL);
  }
  const int status = FinishChild(child);
  if (!point.Stopped) {
    EXPECT_EQ(status, 0) << point.Where;
  }
  return point;
}

TEST_F(InstallProcesses, ASetupKilledAtAnyPointIsRunAgainAndUninstalledWithoutATrace) {
  auto script = ProductScript("Corvessa");
  const std::string data = Save(*script, "setup.dat");
  std::vector<std::string> matrix;
  for (uint64_t n = 1;; ++n) {
    Reset();
    const SandboxState before = State();
    const KillPoint point = KillAt(data, n);
    if (!point.Stopped) {
      // The run went through every point: the whole matrix was tried.
      EXPECT_GT(n, 40u) << point.Where;
      break;
    }
    SCOPED_TRACE(point.Where);
    ExpectNoFileHalfWritten(*script, Root());
    const ToolResult again = Install(data);
    ASSERT_EQ(again.status, 0) << again.out;
    const std::string log = UndoLogOf("Corvessa");
    ASSERT_FALSE(log.empty()) << "no Uninstall entry \"Corvessa\" names an undo log";
    const ToolResult removed = Uninstall(log);
    EXPECT_EQ(removed.status, 0) << removed.out;
    const SandboxState after = State();
    const bool same = after == before;
    EXPECT_EQ(after, before);
    matrix.push_back(fmt::format("{} | run again: completed | uninstall: {}", point.Where,
                                 same ? "as before" : "DIFFERS"));
    if (!same) break;
  }
  for (const std::string& line : matrix) std::printf("%s\n", line.c_str());
}

}  // namespace
}  // namespace vx::test
