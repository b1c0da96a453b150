/*
 * Maps Windows special-folder identifiers and path macros onto host locations. TXHostSystem
 * computes the locations once and resolves each folder, creating it if asked. It stores the
 * results as the values of thirteen macros that it provides while it lives, and it becomes the
 * instance Current answers. The free SpecialFolder and CurrentHostLocations work with or without
 * such an instance.
 */
#include "host/host_system.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

#include "host/environment.h"
#include "host/paths.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

// Set by each constructor; cleared only by the destructor of the instance it points at.
std::atomic<TXHostSystem*> gCurrent{nullptr};

constexpr int kKnownSpecialFolders[] = {
    kCsidlDesktop,
    kCsidlPrograms,
    kCsidlPersonal,
    kCsidlStartup,
    kCsidlStartMenu,
    kCsidlMyMusic,
    kCsidlDesktopDirectory,
    kCsidlCommonStartMenu,
    kCsidlCommonPrograms,
    kCsidlCommonStartup,
    kCsidlCommonDesktopDirectory,
    kCsidlAppData,
    kCsidlLocalAppData,
    kCsidlCommonAppData,
    kCsidlWindows,
    kCsidlSystem,
    kCsidlProgramFiles,
    kCsidlMyPictures,
    kCsidlProfile,
};

// Any identifier not handled, including one outside the known list, maps to an empty path;
// SpecialFolder then answers empty and creates nothing.
fs::path SpecialFolderPath(const TXHostLocations& l, int csidl) {
  switch (csidl) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory:
    // Desktops show no shared desktop folder: an entry for every user's
    // desktop goes to the installing user's.
    case kCsidlCommonDesktopDirectory:
      return l.Desktop;
    // The applications menu has no folder above its programs.
    case kCsidlPrograms:
    case kCsidlStartMenu:
      return l.DataHome / "applications";
    case kCsidlPersonal:
      return l.Documents;
    case kCsidlStartup:
      return l.ConfigHome / "autostart";
    case kCsidlMyMusic:
      return l.Music;
    case kCsidlCommonPrograms:
    case kCsidlCommonStartMenu:
      return l.CommonApplications;
    case kCsidlCommonStartup:
      return l.CommonAutostart;
    case kCsidlAppData:
      return l.DataHome;
    case kCsidlLocalAppData:
      return l.StateHome;
    case kCsidlCommonAppData:
      return l.CommonData;
    case kCsidlWindows:
      return l.Windows;
    case kCsidlSystem:
      return l.System;
    case kCsidlProgramFiles:
      return l.ProgramFiles;
    case kCsidlMyPictures:
      return l.Pictures;
    case kCsidlProfile:
      return l.Home;
    default:
      return {};
  }
}

// The first label of the host name, as a computer name; empty on failure.
std::string HostName() {
  char name[256] = {};
  // One byte is held back so the buffer stays terminated even when a long name is cut; "pc1.lan"
  // becomes "pc1".
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string text(name);
  return text.substr(0, text.find('.'));
}

// The login name of the real user; empty when it cannot be found.
std::string LoginName() {
  // The password entry comes first; USER and then LOGNAME are the fallbacks, and an empty value is
  // skipped.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
    return pw->pw_name;
  for (std::string_view name : {"USER", "LOGNAME"}) {
    if (auto value = GetEnv(name); value && !value->empty()) return *value;
  }
  return {};
}

// A folder that a setup program may take for granted; created here (unless
// the folders are left alone) so that install items can write into it.
std::string EnsuredFolder(const fs::path& path, TXHostFolders folders) {
  if (folders == TXHostFolders::Create) {
    std::error_code ec;
    // Failures are ignored: the path is answered whether or not the folder now exists, and callers
    // check where it matters.
    fs::create_directories(path, ec);
  }
  return WithTrailingDelim(path);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

std::span<const int> KnownSpecialFolders() {
  return kKnownSpecialFolders;
}

std::string SpecialFolder(const TXHostLocations& locations, int csidl, TXHostFolders folders) {
  const fs::path path = SpecialFolderPath(locations, csidl);
  if (path.empty()) return {};
  return EnsuredFolder(path, folders);
}

TXHostSystem::TXHostSystem(TXHostFolders folders)
    : locations_(ComputeHostLocations()), folders_(folders) {
  const TXHostLocations& l = locations_;
  const bool create = folders == TXHostFolders::Create;
  // The folder of `csidl`, or `fallback` when it could not be created.
  auto folderOr = [&](int csidl, const std::string& fallback) {
    std::string folder = SpecialFolder(csidl);
    // Without creation the folder is taken as it is; with creation, a folder that still does not
    // exist gives way to the fallback.
    return !create || IsFolder(folder) ? folder : fallback;
  };
  win_ = EnsuredFolder(l.Windows, folders);
  sys_ = EnsuredFolder(l.System, folders);
  tmp_ = EnsuredFolder(l.Temp, folders);
  pf_ = SpecialFolder(kCsidlProgramFiles);
  // Set before home_, appData_, myMusic_ and myPictures_, each of which falls back on it.
  myDoc_ = SpecialFolder(kCsidlPersonal);
  home_ = l.Home.empty() ? myDoc_ : WithTrailingDelim(l.Home);
  // Built on home_ as given; this folder is not created here.
  wpf_ = home_ + "Programs/";
  desk_ = SpecialFolder(kCsidlDesktop);
  appData_ = folderOr(kCsidlAppData, myDoc_);
  myMusic_ = folderOr(kCsidlMyMusic, myDoc_ + "My Music/");
  myPictures_ = folderOr(kCsidlMyPictures, myDoc_ + "My Pictures/");
  computer_ = HostName();
  user_ = LoginName();
  // Registered and published only after every value is set, so a macro expansion never sees a
  // half-built instance.
  RegisterMacroProvider(&TXHostSystem::ExpandMacros, this);
  gCurrent = this;
}

TXHostSystem::~TXHostSystem() {
  UnregisterMacroProvider(&TXHostSystem::ExpandMacros, this);
  TXHostSystem* self = this;
  // Clears the pointer only when it still names this instance, so destroying an older instance
  // leaves a newer one current.
  gCurrent.compare_exchange_strong(self, nullptr);
}

TXHostSystem* TXHostSystem::Current() {
  return gCurrent;
}

std::array<TXMacroValue, 13> TXHostSystem::Macros() const {
  return {{{"<win>", win_},
           {"<sys>", sys_},
           {"<tmp>", tmp_},
           {"<pf>", pf_},
           {"<wpf>", wpf_},
           {"<home>", home_},
           {"<desk>", desk_},
           {"<appdata>", appData_},
           {"<mydoc>", myDoc_},
           {"<mymusic>", myMusic_},
           {"<mypictures>", myPictures_},
           {"<com>", computer_},
           {"<user>", user_}}};
}

void TXHostSystem::ExpandMacros(const void* owner, TXMacroText& text) {
  text.Replace(static_cast<const TXHostSystem*>(owner)->Macros());
}

TXHostLocations CurrentHostLocations() {
  // Without a live instance, the locations are computed anew on each call.
  if (const TXHostSystem* host = TXHostSystem::Current()) return host->Locations();
  return ComputeHostLocations();
}

}  // namespace vx
