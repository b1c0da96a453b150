/*
 * Exercises the restart helpers: choosing a free backup name, building restart arguments that
 * TNxParams parses back, deleting a leftover backup, recovering when a downloaded image cannot
 * start, and recognising a program image for this machine. The RealRestart fixture copies the
 * built restart program into a folder of a fresh sandbox and runs it with a scenario. Both the old
 * and the new instance print key=value lines on the shared output, and the fixture turns them into
 * a map for the checks. Its members must keep their declaration order, since the paths are built
 * from the sandbox root.
 */
#include "host/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/error.h"
#include "host/host_system.h"
#include "host/params.h"
#include "test_support.h"

namespace vx {
namespace {
namespace fs = std::filesystem;

TEST(RestartBackupName, TakesTheFirstFreeName) {
  test::Sandbox sandbox;
  const fs::path folder = sandbox.Root() / "new folder";
  // The name gets "_bkp" before the extension; the folder did not exist, and the next check shows
  // that the call creates it.
  EXPECT_EQ(RestartBackupName(folder / "setup.exe"), folder / "setup_bkp.exe");
  EXPECT_TRUE(fs::is_directory(folder));
  std::ofstream(folder / "setup_bkp.exe") << "1";
  std::ofstream(folder / "setup_bkp1.exe") << "2";
  // With setup_bkp.exe and setup_bkp1.exe taken, counting goes on at 2.
  EXPECT_EQ(RestartBackupName(folder / "setup.exe"), folder / "setup_bkp2.exe");
  // Without an extension the suffix goes at the end, and the taken setup_bkp.exe does not block
  // the extensionless setup_bkp.
  EXPECT_EQ(RestartBackupName(folder / "setup"), folder / "setup_bkp");
}

TEST(RestartArguments, ParseBackToModeLanguageAndBackup) {
  const fs::path backup = "/opt/My Programs/setup_bkp";
  // The backup path holds a space, so it is quoted inside the -d parameter.
  EXPECT_EQ(RestartArguments(true, 9, backup), "-mode:t -lg:9 -d:\"/opt/My Programs/setup_bkp\"");
  const struct {
    bool typical;
    int lg;
    fs::path backup;
  } cases[] = {{true, 9, backup}, {false, 1031, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lg);
    // The quoted program name in front makes a full command line, so parameters start after it as
    // they would for the new instance.
    const TNxParams p("\"/opt/My Programs/setup\" " + RestartArguments(c.typical, c.lg, c.backup));
    EXPECT_EQ(p.GetParam("mode"), c.typical ? "t" : "a");
    EXPECT_EQ(p.GetParam("lg"), std::to_string(c.lg));
    EXPECT_EQ(p.HasParam("d"), !c.backup.empty());
    // An absent parameter reads as an empty string, which matches the empty path of the second
    // case.
    EXPECT_EQ(p.GetParam("d"), c.backup.string());
  }
}

TEST(RemoveRestartBackup, DeletesWriteProtectedFilesAndIgnoresMissingOnes) {
  test::Sandbox sandbox;
  const fs::path backup = sandbox.Root() / "a b" / "setup_bkp";
  fs::create_directories(backup.parent_path());
  std::ofstream(backup) << "old";
  // With only owner read, the removal has to succeed on a write-protected file.
  fs::permissions(backup, fs::perms::owner_read);
  // The quoted form is what a -d parameter carries.
  RemoveRestartBackup("\"" + backup.string() + "\"");
  EXPECT_FALSE(fs::exists(backup));
  // A missing file and an empty name must both pass without an exception.
  RemoveRestartBackup(backup.string());
  RemoveRestartBackup("");
}

TEST(Restart, AFailedStartPutsTheRunningProgramBack) {
  test::Sandbox sandbox;
  TXHostSystem host;
  const fs::path program = sandbox.Root() / "opt/app/setup";
  fs::create_directories(program.parent_path());
  std::ofstream(program) << "running program";
  const std::string notAProgram = "not a program";
  bool terminated = false;
  try {
    // The image is plain text, so starting it fails; the error must surface without the
    // termination callback having run, and the checks below show the running program back under
    // its own name with no backup left.
    Restart(std::as_bytes(std::span(notAProgram)), {true, 9, [&] { terminated = true; }, program});
    ADD_FAILURE() << "no error raised";
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), kErrFileOpen);
  }
  EXPECT_FALSE(terminated);
  std::ifstream in(program);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "running program");
  EXPECT_FALSE(fs::exists(program.parent_path() / "setup_bkp"));
}

// Runs the restart program in a program folder of the sandbox and collects
// what both instances report (the new one inherits the output).
// What a download must look like to replace the running program.
TEST(IsProgramImageForHost, AcceptsOnlyProgramsForThisMachine) {
  const std::string self = test::ReadFileBytes("/proc/self/exe");
  std::string otherMachine = self;
  otherMachine[18] = static_cast<char>(otherMachine[18] ^ 0x7F);  // e_machine's low byte
  std::string relocatable = self;
  relocatable[16] = 1;  // e_type ET_REL: an object file, not a program
  // The padding keeps the script and the error page longer than the 40-byte truncated header, so
  // no case is decided by length alone.
  const std::string script = "#!/bin/sh\n" + std::string(64, '#') + "\nexit 0\n";
  const struct {
    std::string name, bytes;
    bool accepted;
  } cases[] = {
      {"this program", self, true},
      {"a script", script, true},
      {"another machine's program", otherMachine, false},
      {"an object file", relocatable, false},
      {"a truncated header", self.substr(0, 40), false},
      {"an error page", "<html><body>502 Bad Gateway</body></html>" + std::string(40, ' '), false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsProgramImageForHost(std::as_bytes(std::span(c.bytes))), c.accepted) << c.name;
  }
}

class RealRestart : public ::testing::Test {
 protected:
  RealRestart() {
    fs::create_directories(folder_);
    fs::copy_file(VELMORA_RESTART_PROGRAM, program_);
  }

  // Prepends the copied program as argv[0]; the remaining arguments name the restart program's
  // scenario.
  std::map<std::string, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), program_.string());
    test::Child child = test::StartChild(args);
    ::close(child.In);
    // Marked closed so FinishChild does not close it again; closing it at once tells the child
    // that no input follows.
    child.In = -1;
    // ReadToEnd returns only once every writer has closed the pipe, the new instance that
    // inherited the output included, so both reports are complete.
    std::istringstream lines(test::ReadToEnd(child.Out));
    EXPECT_EQ(test::FinishChild(child), 0);
    std::map<std::string, std::string> report;
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      // Each line splits at its first '=': "terminated=1" gives key terminated and value 1, and a
      // later line with the same key overwrites the earlier one.
      report[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return report;
  }

  test::Sandbox sandbox_;
  // Built from sandbox_, so sandbox_ must stay declared first.
  fs::path folder_ = sandbox_.Root() / "opt/Corvessa Setup";
  fs::path program_ = folder_ / "setup";
};

TEST_F(RealRestart, NewInstanceGetsModeLanguageAndDeletesTheBackup) {
  auto report = Run({"restart", "t", "9"});
  EXPECT_EQ(report["terminated"], "1");
  EXPECT_EQ(report["program"], program_.string());
  EXPECT_EQ(report["mode"], "t");
  EXPECT_EQ(report["lg"], "9");
  // The new instance receives the backup's path as -d, and its backup_left of 0 reports that it
  // deleted that file.
  EXPECT_EQ(report["d"], (folder_ / "setup_bkp").string());
  EXPECT_EQ(report["backup_left"], "0");
  EXPECT_EQ(::access(program_.c_str(), X_OK), 0);
  EXPECT_FALSE(fs::exists(folder_ / "setup_bkp"));
}

TEST_F(RealRestart, ReadOnlyProgramFolderFallsBackToTheTemporaryFolder) {
  // The unprivileged helper needs to reach the sandbox and write its
  // temporary folder.
  fs::permissions(sandbox_.Root(),
                  fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  // A world-writable sticky folder for the helper's temporary files, laid out like /tmp.
  fs::create_directories(sandbox_.Root() / "tmp");
  fs::permissions(sandbox_.Root() / "tmp", fs::perms::all | fs::perms::sticky_bit);
  // Without write permission in the program folder, no backup can be made beside the program.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  const auto before = fs::file_size(program_);

  auto report = Run({"restart", "a", "1031", "unprivileged"});
  // The helper reports when it cannot give up its privileges, and then this scenario cannot be
  // tested.
  if (report["error"] == "cannot drop privileges") GTEST_SKIP() << "cannot run unprivileged";
  EXPECT_EQ(report["terminated"], "1");
  const fs::path started = report["program"];
  // The new instance runs from a copy in the sandbox's temporary folder whose name starts with
  // "tmp".
  EXPECT_EQ(started.parent_path(), sandbox_.Root() / "tmp");
  EXPECT_TRUE(started.filename().string().starts_with("tmp"));
  EXPECT_EQ(report["mode"], "a");
  EXPECT_EQ(report["lg"], "1031");
  // No backup was made, so no -d parameter is passed.
  EXPECT_EQ(report.count("d"), 0u);
  EXPECT_EQ(fs::file_size(started), before);
  EXPECT_EQ(fs::file_size(program_), before);  // left in place
  EXPECT_FALSE(fs::exists(folder_ / "setup_bkp"));
}

}  // namespace
}  // namespace vx
