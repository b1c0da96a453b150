/*
 * Runs the real tool's "lang build" on a word source written into a temporary folder, then reads
 * the result back with "lang dump" and "inspect". The fixture's Build writes en.txt and returns
 * the build command line without running it. Xlg names the output file that the dump and inspect
 * commands read. Each test builds first; a refused build must leave no output file behind.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "../persist/temp_dir.h"
#include "run_tool.h"

namespace vx {
namespace {

const std::string kAppArgs = " --appid 111 --appver 510";

class LangTool : public ::testing::Test {
 protected:
  // The build command line for a source saved as en.txt. `extra` comes after the application
  // arguments, so options such as --author are appended last.
  std::string Build(const std::string& source, const std::string& extra = "") {
    const auto src = dir.Write("en.txt", source);
    return fmt::format("lang build {} -o {} --name English --lgid 9{}{}", src.string(),
                       (dir / "en.xlg").string(), kAppArgs, extra);
  }
  std::string Xlg() const { return (dir / "en.xlg").string(); }

  test::TempDir dir;
};

TEST_F(LangTool, BuildsAFileThatDumpsBackAsItWasWritten) {
  const std::string source =
      "\xEF\xBB\xBF"
      "81004792=OK\r\n"
      "\r\n"
      "82000079=Setup will install %s in the following folder.\r\n"
      "00000010=Line one#13#10line two\n"
      "86003E97=\"Quoted\" \\ back-slash and \xC5\xA1\xC4\x8D\n";
  ASSERT_EQ(test::RunTool(Build(source, " --author \"A. Writer\"")).status, 0);
  // The dump adds the --lgid value as word 00000001 and drops the blank line. It keeps source
  // order, turns #13#10 into a JSON \r\n, and escapes quotes and back-slashes.
  const std::string expected =
      R"({"name":"English","lgId":9,"appId":111,"appVer":510,"author":"A. Writer","words":{)"
      R"("00000001":"9","81004792":"OK",)"
      R"("82000079":"Setup will install %s in the following folder.",)"
      R"("00000010":"Line one\r\nline two",)"
      "\"86003E97\":\"\\\"Quoted\\\" \\\\ back-slash and \xC5\xA1\xC4\x8D\"}}\n";
  // Dumping with no application options, and with the same ones the build used, both give the same
  // JSON.
  for (const std::string& options : {std::string(), kAppArgs}) {
    const auto dump = test::RunTool("lang dump " + Xlg() + options);
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, expected);
  }
  const auto inspect = test::RunTool("inspect " + Xlg());
  EXPECT_NE(inspect.out.find(R"("offset":123)"), std::string::npos) << inspect.out;
  EXPECT_NE(inspect.out.find(R"("offset":232,"kind":3,"count":3)"), std::string::npos);
}

TEST_F(LangTool, RefusesBadSourcesWithTheLineNumber) {
  struct Case {
    std::string source, message;
  } cases[] = {
      {"81004792=OK\n81004792=Again\n", "en.txt:2: duplicate key 81004792 (first on line 1)"},
      {"81004792=OK\n\nabc=x\n", "en.txt:3: malformed key 'abc'"},
      {"8100479=OK\n", "en.txt:1: malformed key '8100479'"},
      {"00000000=zero\n", "en.txt:1: malformed key '00000000'"},
      {"81004792 OK\n", "en.txt:1: malformed key '81004792 OK'"},
      {"00000001=26\n", "en.txt:1: word 00000001 is '26' but --lgid is 9"},
  };
  for (const Case& c : cases) {
    // true captures standard error, so the message can be searched in r.out.
    const auto r = test::RunTool(Build(c.source), true);
    EXPECT_EQ(r.status, 1) << c.source;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Every case builds into the same folder, so this checks that no refused build ever wrote
    // en.xlg.
    EXPECT_FALSE(std::filesystem::exists(dir / "en.xlg"));
  }
}

TEST_F(LangTool, DumpAsAnotherApplicationFailsWithTheErrorCode) {
  ASSERT_EQ(test::RunTool(Build("81004792=OK\n")).status, 0);
  for (const std::string options : {" --appid 111 --appver 511", " --appid 112"}) {
    const auto r = test::RunTool("lang dump " + Xlg() + options, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("(error 42)"), std::string::npos) << r.out;
    // No '{' in the output means no JSON was printed, not even a partial dump.
    EXPECT_EQ(r.out.find('{'), std::string::npos) << "nothing on standard output";
  }
  const auto missing = test::RunTool("lang dump " + (dir / "none.xlg").string(), true);
  EXPECT_EQ(missing.status, 1);
  // Usage mistakes exit with 2, which keeps them apart from 1 for bad input or a refused dump.
  EXPECT_EQ(test::RunTool("lang build").status, 2);
  EXPECT_EQ(test::RunTool("lang frob x").status, 2);
}

}  // namespace
}  // namespace vx
