// The system-information service: the well-known folders, the computer and
// user name and two facts about the operating system, computed once when the
// service is created at start-up. Folder values end with "/". The service
// registers the macros "<win>" ... "<user>" as a path-macro provider for its
// lifetime.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "host/locations.h"
#include "host/path_macros.h"

namespace vx {

// Special folder identifiers (CSIDL numbers) the host knows.
enum : int {
  kCsidlDesktop = 0,
  kCsidlPrograms = 2,
  kCsidlPersonal = 5,
  kCsidlStartup = 7,
  kCsidlMyMusic = 13,
  kCsidlDesktopDirectory = 16,
  kCsidlCommonPrograms = 23,
  kCsidlAppData = 26,
  kCsidlLocalAppData = 28,
  kCsidlCommonAppData = 35,
  kCsidlWindows = 36,
  kCsidlSystem = 37,
  kCsidlProgramFiles = 38,
  kCsidlMyPictures = 39,
  kCsidlProfile = 40,
};

// Every special folder identifier SpecialFolder answers, in ascending order.
std::span<const int> KnownSpecialFolders();

// The folder of a special folder identifier in the given locations, created
// when missing, with a trailing "/"; empty for an unknown identifier or when
// the folder cannot be created.
std::string SpecialFolder(const TXHostLocations& locations, int csidl);

class TXHostSystem {
 public:
  // Computes every value from the environment now, registers the macro
  // provider and becomes the process's instance.
  TXHostSystem();
  ~TXHostSystem();
  TXHostSystem(const TXHostSystem&) = delete;
  TXHostSystem& operator=(const TXHostSystem&) = delete;

  // The live instance, or nullptr before start-up and after shut-down.
  static TXHostSystem* Current();

  const TXHostLocations& Locations() const { return locations_; }
  std::string SpecialFolder(int csidl) const { return vx::SpecialFolder(locations_, csidl); }

  const std::string& Win() const { return win_; }
  const std::string& Sys() const { return sys_; }
  const std::string& Tmp() const { return tmp_; }
  const std::string& ProgramFiles() const { return pf_; }
  const std::string& WinProgramFiles() const { return wpf_; }
  const std::string& Home() const { return home_; }
  const std::string& Desktop() const { return desk_; }
  const std::string& AppData() const { return appData_; }
  const std::string& MyDocuments() const { return myDoc_; }
  const std::string& MyMusic() const { return myMusic_; }
  const std::string& MyPictures() const { return myPictures_; }
  const std::string& ComputerName() const { return computer_; }
  const std::string& UserName() const { return user_; }

  // The operating-system facts the install run asks about. This host offers
  // everything the later Windows versions did, so both are true.
  bool XPOrLater() const { return true; }
  bool VistaOrLater() const { return true; }

  // The provider's macros with their values, in the order they are replaced.
  std::array<TXMacroValue, 13> Macros() const;

 private:
  static std::string ExpandMacros(const void* owner, std::string_view text);

  TXHostLocations locations_;
  std::string win_, sys_, tmp_, pf_, wpf_, home_, desk_, appData_, myDoc_, myMusic_, myPictures_,
      computer_, user_;
};

// The locations of the live host system, or computed now when there is none.
TXHostLocations CurrentHostLocations();

}  // namespace vx
