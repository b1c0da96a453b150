// Where the host layer keeps things on Linux: the home folder, the XDG base
// and user folders, the program-files folder, the compatibility area that
// stands for the Windows and system folders, the temporary folder and the
// run-time folder. When VELMORA_ROOT is set, every location lies under it
// and the environment's XDG variables are not consulted (docs/host.md).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vx {

struct TXHostLocations {
  std::filesystem::path Root;                // the sandbox root; empty when not sandboxed
  std::filesystem::path Home;                // $HOME
  std::filesystem::path DataHome;            // $XDG_DATA_HOME, ~/.local/share
  std::filesystem::path ConfigHome;          // $XDG_CONFIG_HOME, ~/.config
  std::filesystem::path StateHome;           // $XDG_STATE_HOME, ~/.local/state
  std::filesystem::path Desktop;             // XDG user folder DESKTOP
  std::filesystem::path Documents;           // XDG user folder DOCUMENTS
  std::filesystem::path Music;               // XDG user folder MUSIC
  std::filesystem::path Pictures;            // XDG user folder PICTURES
  std::filesystem::path ProgramFiles;        // /opt for root, ~/.local/opt otherwise
  std::filesystem::path CommonApplications;  // /usr/local/share/applications
  std::filesystem::path CommonAutostart;     // /etc/xdg/autostart
  std::filesystem::path CommonData;          // /var/lib
  std::filesystem::path Windows;             // compatibility area: the Windows folder
  std::filesystem::path System;              // compatibility area: the system folder
  std::filesystem::path Temp;                // $TMPDIR, $TMP, $TEMP, /tmp
  std::filesystem::path RunTime;             // $XDG_RUNTIME_DIR, else <Temp>/velmora-<uid>
};

// Reads the environment (and the user-dirs file of the XDG rules) now.
TXHostLocations ComputeHostLocations();

// The environment ("NAME=value" entries) of a program the host starts: the
// process's own, and in a sandbox with HOME, the XDG base folders,
// XDG_RUNTIME_DIR and TMPDIR (TMP, TEMP) pointing into the root, DISPLAY
// naming the sandbox's display (or removed when none is given), and the
// desktop session's WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS removed, so
// that nothing the program does reaches the user's own files or desktop.
std::vector<std::string> ChildEnvironment(const TXHostLocations& locations);

}  // namespace vx
