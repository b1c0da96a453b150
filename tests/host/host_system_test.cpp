/*
 * Checks TXHostSystem inside a test::Sandbox: path macros and special folders map below the
 * sandbox root and end with a delimiter, folders are created unless TXHostFolders::Leave is given,
 * user-dirs.dirs entries are honoured only while they stay inside the sandbox home, and the
 * environment given to child processes points at the sandbox. A TXHostSystem registers itself as
 * Current for its lifetime, and ExpandPathMacros uses it only while it exists.
 */
#include "host/host_system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/environment.h"
#include "test_support.h"

namespace vx {
namespace {
namespace fs = std::filesystem;

// Joins with the platform separator and returns a string, so a trailing "/" in rest stays and the
// expected folders keep their delimiter.
std::string Under(const fs::path& root, std::string_view rest) {
  return (root / rest).string();
}

// Sets an environment variable for the scope's lifetime.
class ScopedEnv {
 public:
  // The old value is read before setenv so the destructor can put it back; name must outlive the
  // object, since only the pointer is kept.
  ScopedEnv(const char* name, const char* value) : name_(name), previous_(GetEnv(name)) {
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // A variable that was absent before is unset rather than set to empty, so later lookups see it
    // missing again.
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(HostSystem, EveryFolderLiesUnderTheSandboxAndEndsWithADelimiter) {
  test::Sandbox sandbox;
  // The environment's locations are ignored inside a sandbox.
  ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data");
  ScopedEnv tmp("TMPDIR", "/elsewhere/tmp");
  ScopedEnv runtime("XDG_RUNTIME_DIR", "/elsewhere/run");
  TXHostSystem host;
  const fs::path& r = sandbox.Root();
  // Program files depend on the effective user: root gets the system-wide opt folder, anyone else
  // one under the home.
  const std::string pf = ::geteuid() == 0 ? Under(r, "opt/") : Under(r, "home/.local/opt/");
  const struct {
    std::string_view macro;
    std::string expected;
  } cases[] = {
      {"<win>", Under(r, "home/.local/share/velmora/compat/windows/")},
      {"<sys>", Under(r, "home/.local/share/velmora/compat/windows/system32/")},
      {"<tmp>", Under(r, "tmp/")},
      {"<pf>", pf},
      {"<wpf>", Under(r, "home/Programs/")},
      {"<home>", Under(r, "home/")},
      {"<desk>", Under(r, "home/Desktop/")},
      {"<appdata>", Under(r, "home/.local/share/")},
      {"<mydoc>", Under(r, "home/Documents/")},
      {"<mymusic>", Under(r, "home/Music/")},
      {"<mypictures>", Under(r, "home/Pictures/")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    EXPECT_EQ(ExpandPathMacros(c.macro), c.expected);
  }
  for (const auto& [macro, value] : host.Macros()) {
    // <com> and <user> expand to names rather than folders, and <wpf> is also left out of the
    // directory check.
    if (macro == "<com>" || macro == "<user>" || macro == "<wpf>") continue;
    SCOPED_TRACE(macro);
    EXPECT_TRUE(fs::is_directory(std::string(value))) << "created at start-up";
  }
  EXPECT_EQ(host.Locations().RunTime, r / "run");
  EXPECT_TRUE(host.XPOrLater());
  EXPECT_TRUE(host.VistaOrLater());
}

TEST(HostSystem, ComputerAndUserNamesComeFromTheHost) {
  test::Sandbox sandbox;
  TXHostSystem host;
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  // The computer name is the host name cut at its first dot; gethostname may leave a truncated
  // name unterminated, so the buffer is zeroed and one byte kept spare.
  EXPECT_EQ(host.ComputerName(), std::string(name).substr(0, std::string(name).find('.')));
  EXPECT_FALSE(host.UserName().empty());
  EXPECT_EQ(ExpandPathMacros("<com>\\<user>"), host.ComputerName() + "\\" + host.UserName());
}

TEST(HostSystem, SpecialFoldersAreCreatedWhenMissing) {
  test::Sandbox sandbox;
  TXHostSystem host;
  const fs::path& r = sandbox.Root();
  const struct {
    int csidl;
    std::string expected;
  } cases[] = {
      {kCsidlDesktop, Under(r, "home/Desktop/")},
      {kCsidlPrograms, Under(r, "home/.local/share/applications/")},
      {kCsidlPersonal, Under(r, "home/Documents/")},
      {kCsidlStartup, Under(r, "home/.config/autostart/")},
      {kCsidlStartMenu, Under(r, "home/.local/share/applications/")},
      {kCsidlMyMusic, Under(r, "home/Music/")},
      {kCsidlDesktopDirectory, Under(r, "home/Desktop/")},
      {kCsidlCommonStartMenu, Under(r, "usr/local/share/applications/")},
      {kCsidlCommonPrograms, Under(r, "usr/local/share/applications/")},
      {kCsidlCommonStartup, Under(r, "etc/xdg/autostart/")},
      {kCsidlCommonDesktopDirectory, Under(r, "home/Desktop/")},
      {kCsidlAppData, Under(r, "home/.local/share/")},
      {kCsidlLocalAppData, Under(r, "home/.local/state/")},
      {kCsidlCommonAppData, Under(r, "var/lib/")},
      {kCsidlProgramFiles, host.ProgramFiles()},
      {kCsidlMyPictures, Under(r, "home/Pictures/")},
      {kCsidlProfile, Under(r, "home/")},
      {1, ""},  // not a folder this host knows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csidl);
    // Several IDs share a folder, such as Programs and Start Menu; an unknown ID gives an empty
    // string and creates nothing.
    EXPECT_EQ(host.SpecialFolder(c.csidl), c.expected);
    if (!c.expected.empty()) {
      EXPECT_TRUE(fs::is_directory(c.expected));
    }
  }
}

TEST(HostSystem, UserFoldersFollowTheUserDirsFileWithinTheSandbox) {
  test::Sandbox sandbox;
  fs::create_directories(sandbox.Root() / "home/.config");
  std::ofstream(sandbox.Root() / "home/.config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_MUSIC_DIR=\"/srv/music\"\n"               // outside the sandbox: not taken
         "XDG_DOCUMENTS_DIR=\"$HOME/../../escaped\"\n"  // climbs out: not taken
         "XDG_PICTURES_DIR=\"$HOME/a/../Bilder\"\n";    // stays inside: taken
  TXHostSystem host;
  EXPECT_EQ(host.Desktop(), Under(sandbox.Root(), "home/Schreibtisch/"));
  // Entries that leave the sandbox home, by absolute path or by climbing with "..", fall back to
  // the default folder; the ".." in "a/../Bilder" resolves within the home and is accepted.
  EXPECT_EQ(host.MyMusic(), Under(sandbox.Root(), "home/Music/"));
  EXPECT_EQ(host.MyDocuments(), Under(sandbox.Root(), "home/Documents/"));
  EXPECT_EQ(host.MyPictures(), Under(sandbox.Root(), "home/Bilder/"));
  // A rejected entry must not be created either, even outside the root.
  EXPECT_FALSE(fs::exists(sandbox.Root().parent_path() / "escaped"));
}

TEST(HostSystem, LeavingFoldersCreatesNothing) {
  test::Sandbox sandbox;
  TXHostSystem host(TXHostFolders::Leave);
  EXPECT_EQ(host.MyPictures(), Under(sandbox.Root(), "home/Pictures/"));
  EXPECT_EQ(host.SpecialFolder(kCsidlCommonStartup), Under(sandbox.Root(), "etc/xdg/autostart/"));
  // With Leave the paths are still computed but nothing is made, so the sandbox root stays empty.
  EXPECT_TRUE(fs::is_empty(sandbox.Root()));
}

// Programs the host starts in a sandbox see its folders, not the user's,
// and no display but the one given for the sandbox.
TEST(HostSystem, ChildrenOfASandboxLiveInIt) {
  test::Sandbox sandbox;
  ScopedEnv home("HOME", "/home/someone");
  ScopedEnv config("XDG_CONFIG_HOME", "/home/someone/.config");
  ScopedEnv display("DISPLAY", ":77");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus");
  ScopedEnv kept("VELMORA_TEST_KEPT", "yes");
  const fs::path& r = sandbox.Root();
  const struct {
    std::string name;
    std::optional<std::string> value;  // nullopt: not passed on
  } cases[] = {
      {"HOME", Under(r, "home")},
      {"XDG_CONFIG_HOME", Under(r, "home/.config")},
      {"XDG_DATA_HOME", Under(r, "home/.local/share")},
      {"XDG_RUNTIME_DIR", Under(r, "run")},
      {"TMPDIR", Under(r, "tmp")},
      {"DISPLAY", std::nullopt},
      {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
      {"VELMORA_TEST_KEPT", "yes"},
  };
  // Returns the text after the first "NAME=" match, nullopt if there is none, and fails the test
  // if a second entry has the same name.
  auto valueIn = [](const std::vector<std::string>& env, const std::string& name) {
    std::optional<std::string> value;
    for (const std::string& e : env) {
      if (e.starts_with(name + "=")) {
        EXPECT_FALSE(value.has_value()) << name << " twice";
        value = e.substr(name.size() + 1);
      }
    }
    return value;
  };
  // The parent's HOME and XDG folders are replaced by sandbox ones, its display and session bus
  // are dropped, and unrelated variables pass through unchanged.
  const std::vector<std::string> env = ChildEnvironment(ComputeHostLocations());
  for (const auto& c : cases) EXPECT_EQ(valueIn(env, c.name), c.value) << c.name;

  ScopedEnv given("VELMORA_DISPLAY", ":5");
  // VELMORA_DISPLAY, when set, becomes the children's DISPLAY and the host's own window display.
  EXPECT_EQ(valueIn(ChildEnvironment(ComputeHostLocations()), "DISPLAY"), ":5");
  EXPECT_EQ(WindowDisplay(), ":5");
}

TEST(HostSystem, ProviderLivesAsLongAsTheService) {
  test::Sandbox sandbox;
  {
    TXHostSystem host;
    EXPECT_EQ(TXHostSystem::Current(), &host);
    EXPECT_EQ(ExpandPathMacros("<home>"), host.Home());
  }
  EXPECT_EQ(TXHostSystem::Current(), nullptr);
  // With no host system alive no provider handles <home>, so the text comes back unchanged.
  EXPECT_EQ(ExpandPathMacros("<home>"), "<home>");
}

}  // namespace
}  // namespace vx
