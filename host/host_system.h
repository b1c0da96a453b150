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
  kCsidlStartMenu = 11,
  kCsidlMyMusic = 13,
  kCsidlDesktopDirectory = 16,
  kCsidlCommonStartMenu = 22,
  kCsidlCommonPrograms = 23,
  kCsidlCommonStartup = 24,
  kCsidlCommonDesktopDirectory = 25,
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

// Whether the host creates the folders it hands out. Query commands, which
// only show them, leave the file system alone.
enum class TXHostFolders { Create, Leave };

// The folder of a special folder identifier in the given locations, with a
// trailing "/", created when missing with TXHostFolders::Create. A known
// identifier always answers its folder, even when it cannot be created (a
// write into it then fails with a clear error); only an unknown identifier
// answers empty.
std::string SpecialFolder(const TXHostLocations& locations, int csidl,
                          TXHostFolders folders = TXHostFolders::Create);

class TXHostSystem {
 public:
  // Computes every value from the environment now, registers the macro
  // provider and becomes the process's instance. With TXHostFolders::Leave
  // no folder is created, and the fallbacks for folders that cannot be
  // created are not taken.
  explicit TXHostSystem(TXHostFolders folders = TXHostFolders::Create);
  ~TXHostSystem();
  TXHostSystem(const TXHostSystem&) = delete;
  TXHostSystem& operator=(const TXHostSystem&) = delete;

  // The live instance, or nullptr before start-up and after shut-down.
  static TXHostSystem* Current();

  const TXHostLocations& Locations() const { return locations_; }
  std::string SpecialFolder(int csidl) const {
    return vx::SpecialFolder(locations_, csidl, folders_);
  }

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
  static void ExpandMacros(const void* owner, TXMacroText& text);

  TXHostLocations locations_;
  TXHostFolders folders_;
  std::string win_, sys_, tmp_, pf_, wpf_, home_, desk_, appData_, myDoc_, myMusic_, myPictures_,
      computer_, user_;
};

// The locations of the live host system, or computed now when there is none.
TXHostLocations CurrentHostLocations();

}  // namespace vx
