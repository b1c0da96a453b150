// Windows and messages between programs. On this host a window is a
// top-level X11 window; its class is the class part of WM_CLASS and its
// title _NET_WM_NAME (else WM_NAME). Registered message names are X atoms,
// so every process on the display gets the same id for the same name. A
// message is a client message of type "_VELMORA_WINDOW_MESSAGE" carrying the
// message id, wParam and lParam (docs/host.md). Without a display the empty
// backend finds no windows and delivers nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A top-level window of another program on the display. Not a message
// target of this program's own loop (TXWindowHandle, host/message_loop.h).
using TXDesktopWindow = uint32_t;

// How long a sent message may wait for the display: a posted message does
// not wait (nullopt), SendMessageW waits as long as it takes.
using TXDeliveryWait = std::optional<std::chrono::milliseconds>;
inline constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

struct TXWindowInfo {
  TXDesktopWindow Handle = 0;
  std::string Class;
  std::string Title;
};

class INxWindowSystem {
 public:
  virtual ~INxWindowSystem() = default;

  // Every top-level window but those of this process, mapped or hidden.
  virtual std::vector<TXWindowInfo> TopLevelWindows() = 0;
  // The id of the message name, the same in every process of the display;
  // 0 (which no registered message has) only when the name is empty or the
  // display cannot give one, which callers treat as an error.
  virtual uint32_t RegisterWindowMessage(std::string_view name) = 0;
  // Delivers a message. With a `wait` it returns once the display has
  // passed the message on (the counterpart of a sent message), or answers
  // false when that takes longer than the wait; without one it is queued (a
  // posted one). Answers whether the message went out.
  virtual bool DeliverMessage(TXDesktopWindow window, uint32_t message, uint64_t wParam,
                              int64_t lParam, TXDeliveryWait wait) = 0;
  // Asks the window to close as the desktop's own close button does:
  // _NET_CLOSE_WINDOW to the window manager, or WM_DELETE_WINDOW to a window
  // that takes it when no window manager handles the former. Answers
  // whether a request went out.
  virtual bool RequestClose(TXDesktopWindow window) = 0;
};

// The X11 backend when the display of WindowDisplay() ($DISPLAY, in a
// sandbox only $VELMORA_DISPLAY) can be opened, else the empty backend.
std::unique_ptr<INxWindowSystem> OpenWindowSystem();
// The process's window system: the one installed with SetWindowSystem,
// else the one OpenWindowSystem gives, opened on first use.
INxWindowSystem& WindowSystem();
// Installs `ws` as the process's window system (null returns to the one
// opened on first use) and answers the previous one. For a front-end that
// owns its connection, and for tests that start a display of their own.
INxWindowSystem* SetWindowSystem(INxWindowSystem* ws);

// Top-level windows whose class equals `className` when one is given and
// whose title equals `title` when one is given (both case-sensitive).
std::vector<TXWindowInfo> FindWindows(INxWindowSystem& ws, std::string_view className,
                                      std::string_view title);
// Each of them gets the message; after each sent (not posted) one the
// caller waits 100 ms, giving the receiver time to act. True when at least
// one window received it.
bool SendToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam);
// SendToWindows where each delivery waits for the display at most
// `timeoutMs`; a window whose delivery takes longer does not count as
// reached. The display passes a message on without waiting for the
// receiver, so `flags` have nothing to select.
bool SendToWindowsTimeout(INxWindowSystem& ws, std::string_view className, std::string_view title,
                          uint32_t message, uint32_t timeoutMs, uint32_t flags, uint64_t wParam,
                          int64_t lParam);
bool PostToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam);
// A message to every top-level window (HWND_BROADCAST): sent with a `wait`,
// posted without one. No pause follows a sent message: a broadcast is one
// call for its sender. True when at least one window received it.
bool BroadcastMessage(INxWindowSystem& ws, uint32_t message, uint64_t wParam, int64_t lParam,
                      TXDeliveryWait wait);

// The class of the hidden window of programs built on this framework, and
// the registered message that asks them to close (with wParam 2).
inline constexpr std::string_view kUtilWindowClass = "TPUtilWindow";
inline constexpr std::string_view kActivateApplicationMessage = "KTBActivateApplication";

// For each non-empty line of `titles`, asks every top-level window with
// that title to close: windows of class "TPUtilWindow" get the registered
// "KTBActivateApplication" message with wParam 2, every other window the
// desktop's close request. True when any window was asked. When the
// message cannot be registered, framework windows are not sent message 0:
// the failure is logged and they are not asked.
bool AskApplicationsToClose(INxWindowSystem& ws, std::string_view titles);

}  // namespace vx
