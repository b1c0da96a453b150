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

std::atomic<TXHostSystem*> gCurrent{nullptr};

constexpr int kKnownSpecialFolders[] = {
    kCsidlDesktop,      kCsidlPrograms,         kCsidlPersonal,       kCsidlStartup,
    kCsidlMyMusic,      kCsidlDesktopDirectory, kCsidlCommonPrograms, kCsidlAppData,
    kCsidlLocalAppData, kCsidlCommonAppData,    kCsidlWindows,        kCsidlSystem,
    kCsidlProgramFiles, kCsidlMyPictures,       kCsidlProfile,
};

fs::path SpecialFolderPath(const TXHostLocations& l, int csidl) {
  switch (csidl) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory:
      return l.Desktop;
    case kCsidlPrograms:
      return l.DataHome / "applications";
    case kCsidlPersonal:
      return l.Documents;
    case kCsidlStartup:
      return l.ConfigHome / "autostart";
    case kCsidlMyMusic:
      return l.Music;
    case kCsidlCommonPrograms:
      return l.CommonApplications;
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
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string text(name);
  return text.substr(0, text.find('.'));
}

// The login name of the real user; empty when it cannot be found.
std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
    return pw->pw_name;
  for (std::string_view name : {"USER", "LOGNAME"}) {
    if (auto value = GetEnv(name); value && !value->empty()) return *value;
  }
  return {};
}

// A folder that a setup program may take for granted; created here so that
// install items can write into it.
std::string EnsuredFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return WithTrailingDelim(path);
}

}  // namespace

std::span<const int> KnownSpecialFolders() {
  return kKnownSpecialFolders;
}

std::string SpecialFolder(const TXHostLocations& locations, int csidl) {
  const fs::path path = SpecialFolderPath(locations, csidl);
  if (path.empty()) return {};
  std::error_code ec;
  fs::create_directories(path, ec);
  if (!fs::is_directory(path, ec)) return {};
  return WithTrailingDelim(path);
}

TXHostSystem::TXHostSystem() : locations_(ComputeHostLocations()) {
  const TXHostLocations& l = locations_;
  win_ = EnsuredFolder(l.Windows);
  sys_ = EnsuredFolder(l.System);
  tmp_ = EnsuredFolder(l.Temp);
  pf_ = SpecialFolder(kCsidlProgramFiles);
  if (pf_.empty()) pf_ = WithTrailingDelim(l.ProgramFiles);
  myDoc_ = SpecialFolder(kCsidlPersonal);
  home_ = l.Home.empty() ? myDoc_ : WithTrailingDelim(l.Home);
  wpf_ = home_ + "Programs/";
  desk_ = SpecialFolder(kCsidlDesktop);
  appData_ = SpecialFolder(kCsidlAppData);
  if (appData_.empty()) appData_ = myDoc_;
  myMusic_ = SpecialFolder(kCsidlMyMusic);
  if (myMusic_.empty()) myMusic_ = myDoc_ + "My Music/";
  myPictures_ = SpecialFolder(kCsidlMyPictures);
  if (myPictures_.empty()) myPictures_ = myDoc_ + "My Pictures/";
  computer_ = HostName();
  user_ = LoginName();
  RegisterMacroProvider(&TXHostSystem::ExpandMacros, this);
  gCurrent = this;
}

TXHostSystem::~TXHostSystem() {
  UnregisterMacroProvider(&TXHostSystem::ExpandMacros, this);
  TXHostSystem* self = this;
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

std::string TXHostSystem::ExpandMacros(const void* owner, std::string_view text) {
  const auto macros = static_cast<const TXHostSystem*>(owner)->Macros();
  return ReplaceMacros(std::string(text), macros);
}

TXHostLocations CurrentHostLocations() {
  if (const TXHostSystem* host = TXHostSystem::Current()) return host->Locations();
  return ComputeHostLocations();
}

}  // namespace vx
