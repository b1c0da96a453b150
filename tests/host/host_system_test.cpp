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

std::string Under(const fs::path& root, std::string_view rest) {
  return (root / rest).string();
}

// Sets an environment variable for the scope's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), previous_(GetEnv(name)) {
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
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
      {kCsidlMyMusic, Under(r, "home/Music/")},
      {kCsidlDesktopDirectory, Under(r, "home/Desktop/")},
      {kCsidlCommonPrograms, Under(r, "usr/local/share/applications/")},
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
         "XDG_MUSIC_DIR=\"/srv/music\"\n";  // outside the sandbox: not taken
  TXHostSystem host;
  EXPECT_EQ(host.Desktop(), Under(sandbox.Root(), "home/Schreibtisch/"));
  EXPECT_EQ(host.MyMusic(), Under(sandbox.Root(), "home/Music/"));
}

TEST(HostSystem, ProviderLivesAsLongAsTheService) {
  test::Sandbox sandbox;
  {
    TXHostSystem host;
    EXPECT_EQ(TXHostSystem::Current(), &host);
    EXPECT_EQ(ExpandPathMacros("<home>"), host.Home());
  }
  EXPECT_EQ(TXHostSystem::Current(), nullptr);
  EXPECT_EQ(ExpandPathMacros("<home>"), "<home>");
}

}  // namespace
}  // namespace vx
