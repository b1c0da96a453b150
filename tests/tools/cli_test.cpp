// The velmora command line as a user meets it: help everywhere, options in
// any place, one-line errors with the usual exit statuses.
#include <gtest/gtest.h>

#include <fstream>

#include "../persist/temp_dir.h"
#include "run_tool.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, EveryCommandHasHelp) {
  // The empty command checks the top-level help; the others include two-word subcommands.
  const char* commands[] = {
      "",           "help",       "version",       "expand",       "folders",  "reg",  "reg query",
      "reg export", "reg import", "stamp-version", "file-version", "inspect",  "lang", "lang build",
      "lang dump",  "script",     "script dump",   "uninstall",    "installed"};
  for (const std::string command : commands) {
    // The empty command gives plain "--help"; every other gets " --help" after the command.
    const auto r = test::RunTool(command + (command.empty() ? "" : " ") + "--help", true);
    EXPECT_EQ(r.status, 0) << command;
    // The usage line must name the command it belongs to, so "reg query" shows "usage: velmora reg
    // query".
    EXPECT_NE(r.out.find("usage: velmora " + command), std::string::npos) << r.out;
  }
}

// Mistakes on the command line are one line on standard error with status 2;
// a file that cannot be used is named, with status 1.
TEST(CommandLine, ErrorsAreOneLineAndNameTheFile) {
  test::TempDir dir;
  const std::string folder = dir.Path().string();
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "velmora: A subcommand is required"},
      {"frobnicate", 2, "velmora: unknown command 'frobnicate'"},
      {"expand", 2, "velmora expand: TEXT is required"},
      {"expand --frob x", 2, "velmora expand: The following argument was not expected: --frob"},
      {"reg", 2, "velmora reg: A subcommand is required"},
      {"reg export HKCU", 2, "velmora reg export: --output is required"},
      {"reg import " + folder, 1, "velmora reg import: " + folder + ": is a folder"},
      {"lang build " + folder + " -o x --name n --lgid 1 --appid 1 --appver 1", 1,
       "velmora lang build: " + folder + ": is a folder"},
      {"lang build s -o x --name n --lgid 1 --appid 1 --appver 4294967296", 2,
       "velmora lang build: --appver: Value 4294967296 not in range"},
      {"stamp-version " + folder + " 1.2.3.4", 1,
       "velmora stamp-version: " + folder + ": not a file"},
      {"stamp-version x 1.2", 2, "velmora stamp-version: VERSION: '1.2' is not"},
      {"file-version " + folder, 1, "velmora file-version: " + folder + ": Is a directory"},
      {"file-version " + folder + "/missing", 1,
       "velmora file-version: " + folder + "/missing: No such file or directory"},
      {"uninstall", 2, "velmora uninstall: LOG: name the undo log"},
      {"uninstall app.log", 2, "velmora uninstall: FILE: expected /file:\"LOG\", not 'app.log'"},
      {"uninstall /file:a.log --file b.log", 2, "velmora uninstall: FILE excludes --file"},
      {"uninstall --file " + folder + "/none.log", 1,
       "velmora uninstall: " + folder + "/none.log: no such file"},
      {"/file:" + folder + " --yes", 1,
       "velmora uninstall: " + folder + ": not a readable undo log"},
  };
  for (const auto& c : cases) {
    // VELMORA_ROOT points at the empty temporary folder, so no case touches a real home.
    const auto r = test::RunTool(c.arguments, true, "VELMORA_ROOT=" + folder + " ");
    EXPECT_EQ(r.status, c.status) << c.arguments;
    // rfind with position 0 only matches at the start, so the output must begin with the message.
    EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << c.arguments << ": " << r.out;
    // The only newline must be the last character, so the error is exactly one line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << c.arguments << ": " << r.out;
    // Raw file-stream failure text from the library must never reach the user.
    EXPECT_EQ(r.out.find("basic_filebuf"), std::string::npos) << r.out;
  }
}

// Outside a sandbox the query commands only show folders: the home they
// are about stays as it was.
TEST(CommandLine, QueriesCreateNoFolders) {
  test::TempDir home;
  // env -u clears every variable that could choose another data, config, state or temporary
  // location, leaving HOME as the only guide.
  const std::string env =
      "env -u VELMORA_ROOT -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME"
      " -u TMPDIR -u TMP -u TEMP HOME=" +
      home.Path().string() + " ";
  const auto folders = test::RunTool("folders", true, env);
  EXPECT_EQ(folders.status, 0) << folders.out;
  // folders prints JSON where "<home>" maps to HOME with a trailing slash.
  EXPECT_NE(folders.out.find("\"<home>\":\"" + home.Path().string() + "/\""), std::string::npos)
      << folders.out;
  EXPECT_EQ(test::RunTool("expand \"<mymusic>x\" \"<appdata>\"", true, env).status, 0);
  // After folders and expand, which names music and app-data folders, the home must still be
  // empty.
  EXPECT_TRUE(fs::is_empty(home.Path()));
}

}  // namespace
}  // namespace vx
