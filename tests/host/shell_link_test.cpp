/*
 * Checks how shortcut requests become desktop entries. The .lnk name turns into a .desktop file
 * beside it, and the target becomes Exec, URL, Path and Icon lines with its arguments quoted and
 * escaped. A failure names the file it tried to write. The fixture routes host log lines into a
 * vector for the test's lifetime and then restores the previous sink, so each test compares
 * exactly the notifications and system calls logged. Menu updates are checked by putting a
 * recorder named xdg-desktop-menu alone on PATH.
 */
#include "host/shell_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "host/environment.h"
#include "host/host_log.h"
#include "host/shell_notify.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class ShellLink : public ::testing::Test {
 protected:
  ShellLink() {
    // The previous sink is kept for the destructor to put back; otherwise later tests would log
    // into a destroyed fixture.
    previous_ = SetHostLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  ~ShellLink() override { SetHostLogSink(previous_); }

  test::Sandbox sandbox_;
  std::vector<std::string> log_;
  TXHostLogSink previous_;
};

TEST_F(ShellLink, WritesADesktopEntryInPlaceOfTheLnkFile) {
  const std::string folder = sandbox_.Root().string();
  // The link name uses a backslash and an upper-case extension, and the target mixes both
  // separators; all come out as forward slashes.
  const std::string written =
      CreateShellLink(folder + "\\Read me.LNK", "Opens the notes", "/opt/My App/bin\\viewer", 0, "",
                      "/opt/My App", "--file \"C:\\a b.txt\" 100% $HOME");
  EXPECT_EQ(written, folder + "/Read me.desktop");
  EXPECT_FALSE(fs::exists(folder + "/Read me.LNK"));
  // Exec escaping has two layers: QuoteExecArgument turns C:\a b.txt into "C:\\a b.txt", and the
  // entry's string escaping doubles each backslash again, giving four. Likewise $HOME becomes
  // "\$HOME" and then "\\$HOME", while 100% only has its percent doubled; Icon takes the target's
  // file name.
  EXPECT_EQ(test::ReadFileBytes(written),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Read me\n"
            "Exec=\"/opt/My App/bin/viewer\" --file \"C:\\\\\\\\a b.txt\" 100%% \"\\\\$HOME\"\n"
            "Path=/opt/My App\n"
            "Icon=viewer\n"
            "Comment=Opens the notes\n");
  EXPECT_TRUE((fs::status(written).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // One notification is logged for the new entry and one for its folder, each marked as having no
  // effect on this host.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "SHChangeNotify(0x2, 0x5, \"" + written + "\"): no effect on this host",
                      "SHChangeNotify(0x1000, 0x1005, \"" + folder + "\"): no effect on this host",
                  }));
}

TEST_F(ShellLink, MapsTheIconRules) {
  const struct {
    int Index;
    std::string_view IconFile;
    std::string Expected;  // the Icon line, or none
  } cases[] = {
      {0, "", "Icon=app\n"},  // the target's own icon
      {3, "", "Icon=app\n"},  // an icon of the target
      {-1, "", ""},           // the icon of the target's file type
      {2, "/opt/x/icons\\app.png", "Icon=/opt/x/icons/app.png\n"},  // an icon file names itself
  };
  for (const auto& c : cases) {
    // The same link path is reused, so each round overwrites the previous entry.
    const std::string written = CreateShellLink((sandbox_.Root() / "a.lnk").string(), "",
                                                "/opt/x/app.bin", c.Index, c.IconFile, "", "");
    // An empty description and an empty working folder leave out the Comment and Path lines, so
    // only the Icon line varies.
    EXPECT_EQ(test::ReadFileBytes(written),
              "[Desktop Entry]\nType=Application\nName=a\nExec=/opt/x/app.bin\n" + c.Expected)
        << c.Index;
  }
}

TEST_F(ShellLink, QuotesExecArguments) {
  const struct {
    std::string_view In, Out;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"50%", "50%%"},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"`x`$y", "\"\\`x\\`\\$y\""},
      {"C:\\dir", "\"C:\\\\dir\""},
  };
  // Quoting happens only when needed. A bare word passes unchanged and a percent sign is doubled
  // without quotes. Empty strings, spaces, quotes, backticks, dollars and backslashes force double
  // quotes, with the special characters escaped.
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.In), c.Out) << c.In;
  // The .desktop extension is added even when there is no extension to replace.
  EXPECT_EQ(DesktopEntryPath("/x/Name"), fs::path("/x/Name.desktop"));
}

// Shortcuts to documents, folders and links open them: the entries are
// what the desktop's own checker accepts.
TEST_F(ShellLink, DocumentsFoldersAndLinksOpen) {
  // The document name contains a space, so its xdg-open argument is quoted; the folder case below
  // is given with a backslash and has no space.
  const fs::path document = sandbox_.Root() / "Read me.txt";
  std::ofstream(document) << "notes";
  const fs::path program = sandbox_.Root() / "bin/tool";
  test::WriteScript(program, "#!/bin/sh\n");
  const struct {
    std::string Target, Parameters;
    std::string Body;  // the entry after its Name line
  } cases[] = {
      {document.string(), "", "Exec=xdg-open \"" + document.string() + "\"\n"},
      {sandbox_.Root().string() + "\\bin", "",
       "Exec=xdg-open " + program.parent_path().string() + "\n"},
      {"https://example.invalid/help?a=1&b=2", "", "URL=https://example.invalid/help?a=1&b=2\n"},
      {"mailto:help@example.invalid", "", "URL=mailto:help@example.invalid\n"},
      {program.string(), "--x \"a b\"", "Exec=" + program.string() + " --x \"a b\"\nIcon=tool\n"},
  };
  const std::string desktopFileValidate = "/usr/bin/desktop-file-validate";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    const std::string written = CreateShellLink((sandbox_.Root() / "Open.lnk").string(), "",
                                                c.Target, 0, "", "", c.Parameters);
    // The Type line follows from the body: URL entries are links and everything else is an
    // application.
    const bool link = c.Body.starts_with("URL=");
    EXPECT_EQ(test::ReadFileBytes(written), std::string("[Desktop Entry]\nType=") +
                                                (link ? "Link" : "Application") + "\nName=Open\n" +
                                                c.Body);
    // The validator runs only where it is installed; elsewhere only the written text is compared.
    if (fs::exists(desktopFileValidate)) {
      test::Child check = test::StartChild({desktopFileValidate, written});
      const std::string complaints = test::ReadToEnd(check.Out);
      EXPECT_EQ(test::FinishChild(check), 0) << complaints;
      // A zero exit alone is not enough; any reported error line fails the case too.
      EXPECT_EQ(complaints.find("error:"), std::string::npos) << complaints;
    }
  }
}

TEST_F(ShellLink, AMissingFolderFailsWithTheFileName) {
  const fs::path link = sandbox_.Root() / "no/such/folder/a.lnk";
  try {
    CreateShellLink(link.string(), "", "/bin/true", 0, "", "", "");
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& e) {
    // The message names the .desktop path that could not be written, not the requested .lnk name.
    EXPECT_EQ(std::string(e.what()), (sandbox_.Root() / "no/such/folder/a.desktop").string() +
                                         ": cannot write the shortcut");
  }
  // Nothing was written, so no notification reached the log.
  EXPECT_TRUE(log_.empty());
}

TEST_F(ShellLink, SystemParametersAreLoggedAndAnswerTrue) {
  // The call has no host counterpart yet answers true, and it leaves one log line with its
  // arguments.
  EXPECT_TRUE(SystemParametersInfoW(20, 0, "", 3));
  SHChangeNotify(SHCNE_ASSOCCHANGED, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "SystemParametersInfoW(20, 0, \"\", 3): no effect on this host",
                      "SHChangeNotify(0x8000000, 0x0, \"\"): no effect on this host",
                  }));
}

// The real xdg-desktop-menu changes nothing that can be seen for the user's
// menu; a recorder of the same name in PATH shows how it is called.
TEST_F(ShellLink, TheMenuIsToldOfChangesWhereTheDesktopOffersAWay) {
  // PATH is saved here and restored before the final checks, so later tests find their programs.
  const std::optional<std::string> path = GetEnv("PATH");
  const fs::path recorder = sandbox_.Root() / "menu_update_recorder_for_test";
  fs::create_directories(recorder);
  const fs::path report = sandbox_.Root() / "home" / "menu-update";
  fs::create_directories(report.parent_path());
  test::WriteScript(recorder / "xdg-desktop-menu",
                    "#!/bin/sh\necho \"$@\" >> \"$HOME/menu-update\"\n");
  ::setenv("PATH", recorder.c_str(), 1);
  NotifyApplicationsMenuChanged(TXMenuScope::User);
  // In a sandbox the system's menu databases are never updated.
  NotifyApplicationsMenuChanged(TXMenuScope::System);
  // Both calls reached the recorder, and the system scope arrived as the user's mode.
  EXPECT_EQ(test::ReadFileBytes(report), "forceupdate --mode user\nforceupdate --mode user\n");

  // Without the program nothing happens, and nothing is logged.
  fs::remove(recorder / "xdg-desktop-menu");
  NotifyApplicationsMenuChanged(TXMenuScope::User);
  ::setenv("PATH", path.value_or("/usr/bin:/bin").c_str(), 1);
  // The report is unchanged: with no such program on PATH, the notification is skipped.
  EXPECT_EQ(test::ReadFileBytes(report), "forceupdate --mode user\nforceupdate --mode user\n");
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace vx
