/*
 * Tests SplitCommandLine, which splits a command line as a Windows program would, and RunProgram,
 * which starts a host program and reports an errno code through its error argument. The fixture
 * writes a shell script into a folder whose name holds a space. The script writes its working
 * folder and then each argument, one a line, to the file named by REPORT, so each test reads back
 * where and with what the program ran.
 */
#include "host/process.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace vx {
namespace {
namespace fs = std::filesystem;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  using Args = std::vector<std::string>;
  const struct {
    std::string_view line;
    Args expected;
  } cases[] = {
      {"", {}},
      {"  prog  a   b ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\app.exe\" -x", {"C:\\Program Files\\app.exe", "-x"}},
      {"prog \"a b\" c\td", {"prog", "a b", "c", "d"}},
      {"prog -d:\"/tmp/my folder/x\"", {"prog", "-d:/tmp/my folder/x"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog a\\\\b \\\"q\\\" \"c\\\\\"", {"prog", "a\\\\b", "\"q\"", "c\\"}},
      {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
      {"prog \"open", {"prog", "open"}},
      {"C:\\a\\\"b c", {"C:\\a\\\"b", "c"}},  // the program name takes no escapes
  };
  // Example: in "prog a\\\\b \\\"q\\\" \"c\\\\\"" backslashes before a non-quote stay as they are,
  // and a backslash before a quote makes the quote literal. Two backslashes before a closing quote
  // give one backslash, and an unclosed quote runs to the end of the line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.expected);
  }
}

// A program that reports its working folder and arguments, one a line.
class RunProgramTest : public ::testing::Test {
 protected:
  RunProgramTest() : program_(sandbox_.Root() / "My Tools/report") {
    test::WriteScript(program_,
                      "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$REPORT\"\n");
    ::setenv("REPORT", report_.c_str(), 1);
  }
  std::string Report() const {
    std::ifstream in(report_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::Sandbox sandbox_;
  fs::path program_;
  // Declared after sandbox_, so the sandbox's root exists when this path is built.
  fs::path report_ = sandbox_.Root() / "report.txt";
};

TEST_F(RunProgramTest, StartsTheFileWithSplitParametersInItsFolderAndWaits) {
  const fs::path work = sandbox_.Root() / "work";
  fs::create_directories(work);
  // An empty folder runs the program in its own folder, "My Tools", and the parameters are split
  // so "two words" arrives as one argument.
  const struct {
    std::string parameters;
    std::string folder;
    std::string expected;
  } cases[] = {
      {"-a \"two words\"", "", (sandbox_.Root() / "My Tools").string() + "\n-a\ntwo words\n"},
      {"", work.string(), work.string() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    int error = -1;
    ASSERT_TRUE(RunProgram(program_.string(), c.parameters, c.folder, error, false, false, true));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Report(), c.expected);
  }
}

TEST_F(RunProgramTest, WaitHookReturnsWhenTheProgramHasEnded) {
  int hookCalls = 0;
  const TXProcessWait hook = [&](int fd) {
    ++hookCalls;
    pollfd p{fd, POLLIN, 0};
    // poll with no timeout blocks until the descriptor is readable; the single call and the
    // complete report show that this happens once the program has ended.
    ASSERT_EQ(::poll(&p, 1, -1), 1);
  };
  int error = -1;
  ASSERT_TRUE(RunProgram(program_.string(), "done", {}, error, false, false, true, hook));
  EXPECT_EQ(hookCalls, 1);
  EXPECT_NE(Report().find("done\n"), std::string::npos);
}

// A bare name is found in PATH, and a program started in a sandbox gets the
// sandbox's home and temporary folder.
TEST_F(RunProgramTest, FindsBareNamesInPathAndKeepsThemInTheSandbox) {
  int error = -1;
  // The quotes keep the sh script a single argument, and sh, not RunProgram, expands the
  // variables, so the report shows the environment the child received.
  ASSERT_TRUE(
      RunProgram("sh", "-c \"echo $HOME $TMPDIR > $REPORT\"", {}, error, false, false, true));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Report(),
            (sandbox_.Root() / "home").string() + " " + (sandbox_.Root() / "tmp").string() + "\n");
}

TEST_F(RunProgramTest, FailureAnswersTheErrorCode) {
  const struct {
    std::string file, folder;
  } refused[] = {{"C:\\tools\\setup.exe", ""},
                 {program_.string(), "C:\\work"},
                 {(sandbox_.Root() / "x/../report").string(), ""}};
  for (const auto& r : refused) {
    // error starts at 0 so a match proves RunProgram set it; each refused path or folder gives
    // EINVAL, a missing file ENOENT and a file without execute permission EACCES.
    int error = 0;
    EXPECT_FALSE(RunProgram(r.file, {}, r.folder, error)) << r.file << " in " << r.folder;
    EXPECT_EQ(error, EINVAL);
  }
  int error = 0;
  EXPECT_FALSE(RunProgram((sandbox_.Root() / "missing").string(), {}, {}, error));
  EXPECT_EQ(error, ENOENT);
  fs::permissions(program_, fs::perms::owner_read | fs::perms::owner_write);
  if (::geteuid() != 0) {
    EXPECT_FALSE(RunProgram(program_.string(), {}, {}, error));
    EXPECT_EQ(error, EACCES);
  }
}

}  // namespace
}  // namespace vx
