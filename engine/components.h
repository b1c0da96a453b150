// The component layer: gears, gear boxes and message windows that live on
// forms and data modules as components (not managed objects), and one-shot
// timers. It carries what application-wide components such as the language
// manager stand on: a hidden window, child gears, integer commands.
//
// These classes live in their own namespace: components::TXGear is the
// component gear, vx::TXGear the notification gear.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/object_list.h"
#include "host/message_loop.h"

namespace vx::components {

inline constexpr uint32_t kMsgHotKey = 0x0312;

class TXGear : public TXComponent {
  VX_CLASS(TXGear, TXComponent)
 public:
  TXGear() = default;
  ~TXGear() override = default;

  bool Active = true;
  // Published events: OnCommand runs from the default command hook,
  // OnIntCommand after the hook for every integer command.
  std::function<void(TXGear& sender)> OnCommand;
  std::function<void(TXGear& sender, int32_t command)> OnIntCommand;

  // Runs the gear's command hook and then OnIntCommand.
  void IntCommand(int32_t command);
  TXWindowHandle WindowHandle() const { return windowHandle_; }
  virtual void SetWindowHandle(TXWindowHandle handle) { windowHandle_ = handle; }
  // Whether the gear agrees to its form closing.
  virtual bool CanClose() { return true; }
  // Offered a hot key; answers whether it handled it.
  virtual bool HotKey(int32_t id) {
    (void)id;
    return false;
  }
  // Expires when the gear is freed: timers that run commands on the gear
  // check it first.
  std::weak_ptr<void> LifeToken() const { return life_; }

 protected:
  virtual void Command(int32_t command);

 private:
  TXWindowHandle windowHandle_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

using TXGearList = TXComponentList<TXGear>;

// A gear with owned child gears.
class TXGearBox : public TXGear {
  VX_CLASS(TXGearBox, TXGear)
 public:
  TXGearBox() = default;

  template <class T>
  T& AddGear(std::unique_ptr<T> gear) {
    gear->SetWindowHandle(WindowHandle());
    return Gears.Add(std::move(gear));
  }
  // Asks every child; false when any child refuses.
  bool CanClose() override;
  // Hands the box's window to every child.
  void SetWindowHandle(TXWindowHandle handle) override;
  // Offers the hot key to the children in order.
  bool HotKey(int32_t id) override;

  TXGearList Gears;
};

// A gear box with a hidden window on the installed message loop.
class TXEngineBox : public TXGearBox {
  VX_CLASS(TXEngineBox, TXGearBox)
 public:
  TXEngineBox();
  ~TXEngineBox() override;

 protected:
  // Hot keys go to the children; every other message to WindowMessage.
  virtual void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual void WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  IXMessageLoop& loop_;
};

// The message window: its window text is the application title, and
// messages that reach it are offered to OnXMessage.
class TXCoreMsgWindow : public TXEngineBox {
  VX_CLASS(TXCoreMsgWindow, TXEngineBox)
 public:
  TXCoreMsgWindow() = default;

  std::string WindowText() const { return ApplicationTitle(); }
  std::function<void(TXCoreMsgWindow& sender, uint32_t message, uintptr_t wParam, intptr_t lParam)>
      OnXMessage;

 protected:
  void WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
};

// The base of application-wide message-window components.
class TXMsgWindow : public TXCoreMsgWindow {
  VX_CLASS(TXMsgWindow, TXCoreMsgWindow)
 public:
  TXMsgWindow() = default;
};

// One-shot timers on the installed message loop. The loop owns a started
// timer; it disables itself, runs once and is freed.
class TXStartTimer {
 public:
  static void Start(std::chrono::milliseconds interval, std::function<void()> handler);
};

// Runs an integer command on a gear once, unless the gear is freed first.
class TXIntCommandTimer {
 public:
  static void Start(std::chrono::milliseconds interval, TXGear& gear, int32_t command);
};

}  // namespace vx::components
