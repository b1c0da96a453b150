// Windows and messages between programs. On this host a window is a
// top-level X11 window; its class is the class part of WM_CLASS and its
// title _NET_WM_NAME (else WM_NAME). Registered message names are X atoms,
// so every process on the display gets the same id for the same name. A
// message is a client message of type "_VELMORA_WINDOW_MESSAGE" carrying the
// message id, wParam and lParam (docs/host.md). Without a display the empty
// backend finds no windows and delivers nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

using TXWindowHandle = uint32_t;

struct TXWindowInfo {
  TXWindowHandle Handle = 0;
  std::string Class;
  std::string Title;
};

class INxWindowSystem {
 public:
  virtual ~INxWindowSystem() = default;

  // Every top-level window but those of this process.
  virtual std::vector<TXWindowInfo> TopLevelWindows() = 0;
  // The id of the message name, the same in every process of the display;
  // 0 when none can be given.
  virtual uint32_t RegisterWindowMessage(std::string_view name) = 0;
  // Delivers a message. With `wait` it returns only once the display has
  // passed the message on (the counterpart of a sent message); otherwise it
  // is queued (a posted one). Answers whether the message went out.
  virtual bool DeliverMessage(TXWindowHandle window, uint32_t message, uint64_t wParam,
                              int64_t lParam, bool wait) = 0;
  // Asks the window to close as the desktop's own close button does:
  // _NET_CLOSE_WINDOW to the window manager, or WM_DELETE_WINDOW to a window
  // that takes it when no window manager handles the former. Answers
  // whether a request went out.
  virtual bool RequestClose(TXWindowHandle window) = 0;
};

// The X11 backend when the display of $DISPLAY can be opened, else the
// empty backend.
std::unique_ptr<INxWindowSystem> OpenWindowSystem();
// The process's window system, opened on first use.
INxWindowSystem& WindowSystem();

// Top-level windows whose class equals `className` when one is given and
// whose title equals `title` when one is given (both case-sensitive).
std::vector<TXWindowInfo> FindWindows(INxWindowSystem& ws, std::string_view className,
                                      std::string_view title);
// Each of them gets the message; after each sent (not posted) one the
// caller waits 100 ms, giving the receiver time to act. True when at least
// one window received it.
bool SendToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam);
// The display passes a message on without waiting for the receiver, so the
// timeout and flags have nothing to limit: the same as SendToWindows.
bool SendToWindowsTimeout(INxWindowSystem& ws, std::string_view className, std::string_view title,
                          uint32_t message, uint32_t timeoutMs, uint32_t flags, uint64_t wParam,
                          int64_t lParam);
bool PostToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam);

// The class of the hidden window of programs built on this framework, and
// the registered message that asks them to close (with wParam 2).
inline constexpr std::string_view kUtilWindowClass = "TPUtilWindow";
inline constexpr std::string_view kActivateApplicationMessage = "KTBActivateApplication";

// For each non-empty line of `titles`, asks every top-level window with
// that title to close: windows of class "TPUtilWindow" get the registered
// "KTBActivateApplication" message with wParam 2, every other window the
// desktop's close request. True when any window was asked.
bool AskApplicationsToClose(INxWindowSystem& ws, std::string_view titles);

}  // namespace vx
