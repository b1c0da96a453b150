/*
 * Tests HostPathFromScript, which turns a script's path with "\" separators into a host path, and
 * the profile functions that take such paths. Accepted paths come back with "/" separators and
 * without "." components or the empty components of doubled separators. A drive letter, a network
 * share, a relative path, empty text or any ".." component raises EScriptPathError.
 */
#include "host/paths.h"

#include <gtest/gtest.h>

#include "host/path_macros.h"
#include "host/profile.h"
#include "test_support.h"

namespace vx {
namespace {

TEST(HostPathFromScript, TurnsSeparatorsAndDropsDotComponents) {
  const struct {
    std::string_view script;
    std::string host;
  } cases[] = {
      {"/opt/App\\bin\\tool", "/opt/App/bin/tool"},
      {"/opt/App\\", "/opt/App/"},
      {"/opt/App\\.\\data\\\\x", "/opt/App/data/x"},
      {"/opt/a..b\\..c", "/opt/a..b/..c"},  // dots inside a name are a name
  };
  // Example: "/opt/App\\.\\data\\\\x" loses both the "." and the doubled separator and gives
  // "/opt/App/data/x", while a trailing separator stays as a trailing "/".
  for (const auto& c : cases) EXPECT_EQ(HostPathFromScript(c.script).string(), c.host) << c.script;
}

TEST(HostPathFromScript, RefusesWhatCouldReachOutsideItsFolder) {
  const struct {
    std::string_view script;
    std::string_view reason;
  } cases[] = {
      {"C:\\x", "drive"},
      {"c:x", "drive"},
      {"\\\\server\\share\\x", "network share"},
      {"/opt/App\\..\\..\\x", "\"..\""},
      {"/opt/App/sub/../x", "\"..\""},
      {"/opt/App\\..", "\"..\""},
      {"App\\x", "absolute"},
      {"", "empty"},
  };
  for (const auto& c : cases) {
    try {
      HostPathFromScript(c.script);
      ADD_FAILURE() << c.script << " was accepted";
    } catch (const EScriptPathError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      // rfind from position 0 checks that the message begins with the script path in quotes, so
      // the refused path leads every message.
      EXPECT_EQ(message.rfind("\"" + std::string(c.script) + "\"", 0), 0u) << message;
    }
  }
}

// A macro's folder followed by ".." is refused where a file operation uses
// it, and nothing is written next to the current folder instead.
TEST(HostPathFromScript, FileOperationsRefuseEscapingPaths) {
  test::Sandbox sandbox;
  const std::string install = (sandbox.Root() / "install").string() + "/";
  // One path climbs out through "..", the other names a drive; for each, both the write and the
  // read must fail.
  for (const std::string& file : {install + "..\\..\\x.ini", std::string("C:\\x.ini")}) {
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", file)) << file;
    EXPECT_FALSE(GetPrivateProfileString("S", "k", file).has_value());
  }
  EXPECT_FALSE(std::filesystem::exists("C:/x.ini"));
  EXPECT_FALSE(std::filesystem::exists(sandbox.Root().parent_path().parent_path() / "x.ini"));
}

}  // namespace
}  // namespace vx
