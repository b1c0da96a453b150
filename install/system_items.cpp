// Items that change the system outside the file tree: INI and profile
// entries, window messages, system parameters and programs started during
// the run. None of them records an error code or an inverse.
#include <chrono>
#include <optional>
#include <string_view>

#include "core/error.h"
#include "host/message_loop.h"
#include "host/process.h"
#include "host/profile.h"
#include "host/shell_notify.h"
#include "host/windows.h"
#include "install/items.h"

namespace vx {

namespace {

// An empty text passes no text at all (a null pointer to the system call):
// a missing key deletes a section, a missing value deletes a key.
std::optional<std::string_view> TextOrNull(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The system parameter that sets the desktop wallpaper, and the flags it is
// always changed with: update the profile and tell every window.
constexpr uint32_t kSetDeskWallpaper = 20;
constexpr uint32_t kUpdateIniFileAndSendChange = 3;

uint32_t SysParametersFlags(TXUISysParametersOptions options) {
  switch (options) {
    case optsUpdateIniFile:
      return 1;
    case optsSendChange:
      return 2;
    case optsNone:
      break;
  }
  return 0;
}

}  // namespace

bool TXUIXIniItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return false;
}

bool TXUIDelXIniItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return true;
}

bool TXUISysProfilesItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (SectionName.empty()) return false;
  switch (ProfileType) {
    case optProfileSection:
      return !Value.empty() && WriteProfileSection(SectionName, Value);
    case optProfileString:
      return WriteProfileString(SectionName, TextOrNull(KeyName), TextOrNull(Value));
    case optPrivateProfileSection:
      return !Value.empty() && !FileName.empty() &&
             WritePrivateProfileSection(SectionName, Value, FileName);
    case optPrivateProfileString:
      return !FileName.empty() && WritePrivateProfileString(SectionName, TextOrNull(KeyName),
                                                            TextOrNull(Value), FileName);
  }
  return false;
}

bool TXUIMessageItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  INxWindowSystem& ws = WindowSystem();
  const uint32_t message = MsgName.empty() ? WndMsg : ws.RegisterWindowMessage(MsgName);
  if (message == 0) return false;
  // The script's parameters are 32-bit signed; a message carries them as
  // WPARAM and LPARAM of the full width, sign-extended.
  const auto w = static_cast<uint64_t>(static_cast<int64_t>(wParam));
  const auto l = static_cast<int64_t>(lParam);
  if (Broadcast) {
    const TXDeliveryWait wait = Options == optmPost          ? TXDeliveryWait()
                                : Options == optmSendTimeout ? std::chrono::milliseconds(Timeout)
                                                             : kWaitForever;
    BroadcastMessage(ws, message, w, l, wait);
  } else {
    switch (Options) {
      case optmSend:
        SendToWindows(ws, WndClass, WndTitle, message, w, l);
        break;
      case optmSendTimeout:
        SendToWindowsTimeout(ws, WndClass, WndTitle, message, Timeout, 0, w, l);
        break;
      case optmPost:
        PostToWindows(ws, WndClass, WndTitle, message, w, l);
        break;
    }
  }
  // Whether any window was there to receive it does not matter.
  return true;
}

bool TXUISysParametersItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (Action == kSetDeskWallpaper) {
    SystemParametersInfoW(Action, uiParam, "", kUpdateIniFileAndSendChange);
  } else {
    SystemParametersInfoW(Action, uiParam, {}, SysParametersFlags(Options));
  }
  return true;
}

bool TXUIExecuteItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  int errorCode = 0;
  // The run keeps handling its messages while the program runs.
  return RunProgram(FileName, Parameters, WorkingFolder, errorCode, RunMinimized, false, true,
                    [](int exitFd) { WaitUntilReadable(exitFd); });
}

}  // namespace vx
