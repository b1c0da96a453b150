/*
 * Chooses the process's window system and builds the message helpers on it. A pointer installed
 * with SetWindowSystem wins on every call; otherwise one backend is opened on first use, the X11
 * one when available, else an empty one. Each helper selects windows with FindWindows and hands
 * them to Deliver, the variants differing in how long a delivery may wait and whether a pause
 * follows.
 */
#include "host/windows.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/core.h>

#include "core/string_list.h"
#include "core/strings.h"
#include "host/host_log.h"
#include "host/x11_windows.h"

namespace vx {

namespace {

// Without a display: no windows, nothing delivered. Registered ids stay
// stable within the process, so a message item still learns its id.
class EmptyWindowSystem final : public INxWindowSystem {
 public:
  std::vector<TXWindowInfo> TopLevelWindows() override { return {}; }
  uint32_t RegisterWindowMessage(std::string_view name) override {
    if (name.empty()) return 0;
    std::lock_guard lock(lock_);
    // Names are keyed lower-cased, so names differing only in case share one id; a repeated name
    // returns its first id.
    auto [it, added] = ids_.try_emplace(LowerCase(name), 0);
    // The id follows first registration order: after the third new name is inserted the map holds
    // three entries, giving kRegisteredMessageBase + 3.
    if (added) it->second = kRegisteredMessageBase + static_cast<uint32_t>(ids_.size());
    return it->second;
  }
  bool DeliverMessage(TXDesktopWindow, uint32_t, uint64_t, int64_t, TXDeliveryWait) override {
    return false;
  }
  bool RequestClose(TXDesktopWindow) override { return false; }

 private:
  std::mutex lock_;
  std::map<std::string, uint32_t> ids_;
};

// The window system installed with SetWindowSystem.
std::atomic<INxWindowSystem*> installedWindowSystem{nullptr};

// A receiver gets this long to act on a sent message before the next one.
constexpr auto kAfterSend = std::chrono::milliseconds(100);

// Whether the sender waits kAfterSend after each sent message.
enum class Pause { AfterSend, Never };

// Windows with handle 0 or a failed delivery are skipped; an exception from listing or delivering
// makes the whole call false, even after some windows got the message.
bool Deliver(INxWindowSystem& ws, std::string_view className, std::string_view title,
             uint32_t message, uint64_t wParam, int64_t lParam, TXDeliveryWait wait,
             Pause pause = Pause::AfterSend) {
  bool any = false;
  try {
    for (const TXWindowInfo& w : FindWindows(ws, className, title)) {
      if (w.Handle == 0 || !ws.DeliverMessage(w.Handle, message, wParam, lParam, wait)) continue;
      any = true;
      // The pause follows only a delivery with a wait, including a zero one; sending to three
      // windows with kWaitForever sleeps 300 ms in total.
      if (wait && pause == Pause::AfterSend) std::this_thread::sleep_for(kAfterSend);
    }
  } catch (const std::exception&) {
    return false;
  }
  return any;
}

}  // namespace

std::unique_ptr<INxWindowSystem> OpenWindowSystem() {
  if (auto x11 = OpenX11WindowSystem()) return x11;
  return std::make_unique<EmptyWindowSystem>();
}

INxWindowSystem& WindowSystem() {
  if (INxWindowSystem* installed = installedWindowSystem.load(std::memory_order_acquire))
    return *installed;
  // Opened once, thread-safely, the first time no window system is installed, and kept for the
  // life of the process.
  static const std::unique_ptr<INxWindowSystem> ws = OpenWindowSystem();
  return *ws;
}

INxWindowSystem* SetWindowSystem(INxWindowSystem* ws) {
  // Only the pointer is stored; the caller keeps ownership and must keep the object alive while it
  // is installed.
  return installedWindowSystem.exchange(ws, std::memory_order_acq_rel);
}

std::vector<TXWindowInfo> FindWindows(INxWindowSystem& ws, std::string_view className,
                                      std::string_view title) {
  std::vector<TXWindowInfo> found;
  for (TXWindowInfo& w : ws.TopLevelWindows()) {
    if (!className.empty() && w.Class != className) continue;
    if (!title.empty() && w.Title != title) continue;
    found.push_back(std::move(w));
  }
  return found;
}

bool SendToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam) {
  return Deliver(ws, className, title, message, wParam, lParam, kWaitForever);
}

bool SendToWindowsTimeout(INxWindowSystem& ws, std::string_view className, std::string_view title,
                          uint32_t message, uint32_t timeoutMs, uint32_t /*flags*/, uint64_t wParam,
                          int64_t lParam) {
  return Deliver(ws, className, title, message, wParam, lParam,
                 std::chrono::milliseconds(timeoutMs));
}

bool PostToWindows(INxWindowSystem& ws, std::string_view className, std::string_view title,
                   uint32_t message, uint64_t wParam, int64_t lParam) {
  return Deliver(ws, className, title, message, wParam, lParam, std::nullopt);
}

bool BroadcastMessage(INxWindowSystem& ws, uint32_t message, uint64_t wParam, int64_t lParam,
                      TXDeliveryWait wait) {
  return Deliver(ws, {}, {}, message, wParam, lParam, wait, Pause::Never);
}

bool AskApplicationsToClose(INxWindowSystem& ws, std::string_view titles) {
  const uint32_t activate = ws.RegisterWindowMessage(kActivateApplicationMessage);
  if (activate == 0) {
    HostLog(fmt::format("AskApplicationsToClose: the message {} cannot be registered",
                        kActivateApplicationMessage));
  }
  TStringList lines;
  lines.SetText(titles);
  bool any = false;
  for (const std::string& title : lines.Lines()) {
    // An empty title would match every window on the desktop.
    if (title.empty()) continue;
    if (activate != 0)
      any |= SendToWindowsTimeout(ws, kUtilWindowClass, title, activate, 5000, 0, 2, 0);
    // The windows are listed again after the messages, so one that closed in answer may no longer
    // be asked.
    for (const TXWindowInfo& w : FindWindows(ws, {}, title)) {
      if (w.Class != kUtilWindowClass) any |= ws.RequestClose(w.Handle);
    }
  }
  return any;
}

}  // namespace vx
