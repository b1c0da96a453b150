/*
 * Runs integer commands through the gear's Command hook and then its published event. Gear boxes
 * pass close checks, window handles and hot keys on to their child gears. Engine boxes route their
 * hidden window's messages, and the timers hand one-shot handlers to the installed message loop.
 */
#include "engine/components.h"

namespace vx::components {

void TXGear::IntCommand(int32_t command) {
  Command(command);
  if (OnIntCommand) OnIntCommand(*this, command);
}

void TXGear::Command(int32_t command) {
  (void)command;
  if (OnCommand) OnCommand(*this);
}

bool TXGearBox::CanClose() {
  bool result = true;
  // Every child is asked, even after one has refused, so each child's CanClose runs.
  for (int i = 0; i < Gears.Count(); ++i) {
    if (!Gears.Items(i).CanClose()) result = false;
  }
  return result;
}

void TXGearBox::SetWindowHandle(TXWindowHandle handle) {
  TXGear::SetWindowHandle(handle);
  for (int i = 0; i < Gears.Count(); ++i) Gears.Items(i).SetWindowHandle(handle);
}

bool TXGearBox::HotKey(int32_t id) {
  // The first child that handles the key ends the search; later children never see it.
  for (int i = 0; i < Gears.Count(); ++i) {
    if (Gears.Items(i).HotKey(id)) return true;
  }
  return false;
}

TXEngineBox::TXEngineBox() : loop_(MessageLoop()) {
  // Gears is still empty here; children added later get the handle from AddGear.
  SetWindowHandle(loop_.CreateTarget([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowProc(message, wParam, lParam);
  }));
}

TXEngineBox::~TXEngineBox() {
  loop_.DestroyTarget(WindowHandle());
}

void TXEngineBox::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMsgHotKey) {
    HotKey(static_cast<int32_t>(wParam));
    return;
  }
  WindowMessage(message, wParam, lParam);
}

void TXEngineBox::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)message;
  (void)wParam;
  (void)lParam;
}

void TXCoreMsgWindow::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (OnXMessage) OnXMessage(*this, message, wParam, lParam);
}

void TXStartTimer::Start(std::chrono::milliseconds interval, std::function<void()> handler) {
  MessageLoop().StartTimer(interval, std::move(handler));
}

void TXIntCommandTimer::Start(std::chrono::milliseconds interval, TXGear& gear, int32_t command) {
  // The gear is captured by reference, so the life token is checked before it is touched; a freed
  // gear makes the timer do nothing.
  MessageLoop().StartTimer(interval, [alive = gear.LifeToken(), &gear, command] {
    if (!alive.expired()) gear.IntCommand(command);
  });
}

}  // namespace vx::components
