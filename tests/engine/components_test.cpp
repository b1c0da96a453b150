/*
 * Tests engine components against a test message loop: an engine box that hands close questions,
 * hot keys and its window handle to its child gears, the int-command hook order of a plain gear,
 * the message window's title and its event for other messages, and one-shot timers. LoopFixture
 * supplies Loop, through which messages are posted to window handles and delivered by
 * RunUntilIdle; TXAnswerGear scripts each child's answers and records what reached it.
 */
#include "engine/components.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace vx::components {
namespace {

// A child gear that answers the box's questions as told.
class TXAnswerGear : public TXGear {
  VX_CLASS(TXAnswerGear, TXGear)
  TXAnswerGear() = default;
  bool AllowClose = true;
  int32_t OwnHotKey = -1;
  int Asked = 0;
  std::vector<int32_t> Commands;
  bool CanClose() override {
    ++Asked;
    return AllowClose;
  }
  std::vector<int32_t> HotKeys;
  // Returns true only for its own key, which tells the box the key was taken.
  bool HotKey(int32_t id) override {
    HotKeys.push_back(id);
    return id == OwnHotKey;
  }

 protected:
  void Command(int32_t command) override { Commands.push_back(command); }
};

class ComponentTest : public test::LoopFixture, public ::testing::Test {};

TEST_F(ComponentTest, BoxAsksEveryChildAndHandsOnItsWindow) {
  TXEngineBox box;
  EXPECT_NE(box.WindowHandle(), 0U);
  auto& first = box.AddGear(std::make_unique<TXAnswerGear>());
  auto& second = box.AddGear(std::make_unique<TXAnswerGear>());
  // Children use the box's window rather than owning one.
  EXPECT_EQ(first.WindowHandle(), box.WindowHandle());
  EXPECT_TRUE(box.CanClose());
  first.AllowClose = false;
  EXPECT_FALSE(box.CanClose());
  // The box asks every child even after one refuses, so second counts one question per CanClose
  // call.
  EXPECT_EQ(second.Asked, 2);  // asked even after a refusal
}

TEST_F(ComponentTest, HotKeysPostedToTheWindowReachTheChildren) {
  TXEngineBox box;
  auto& first = box.AddGear(std::make_unique<TXAnswerGear>());
  auto& second = box.AddGear(std::make_unique<TXAnswerGear>());
  first.OwnHotKey = 1;
  second.OwnHotKey = 2;
  Loop.PostMessage(box.WindowHandle(), kMsgHotKey, 1);
  Loop.PostMessage(box.WindowHandle(), kMsgHotKey, 2);
  Loop.RunUntilIdle();
  EXPECT_EQ(first.HotKeys, (std::vector<int32_t>{1, 2}));
  // Key 1 is taken by first and not passed on; key 2 is declined by first and taken by second.
  EXPECT_EQ(second.HotKeys, (std::vector<int32_t>{2}));  // the first child took key 1
}

TEST_F(ComponentTest, IntCommandRunsTheHookThenTheEvent) {
  TXGear plain;
  std::vector<std::string> order;
  plain.OnCommand = [&](TXGear&) { order.push_back("command"); };
  plain.OnIntCommand = [&](TXGear&, int32_t c) { order.push_back("int " + std::to_string(c)); };
  plain.IntCommand(7);
  EXPECT_EQ(order, (std::vector<std::string>{"command", "int 7"}));
}

TEST_F(ComponentTest, MessageWindowOffersOtherMessagesAndShowsTheTitle) {
  SetApplicationTitle("Velmora Software Installer");
  TXMsgWindow window;
  EXPECT_EQ(window.WindowText(), "Velmora Software Installer");
  std::vector<uint32_t> offered;
  window.OnXMessage = [&](TXCoreMsgWindow&, uint32_t m, uintptr_t, intptr_t) {
    offered.push_back(m);
  };
  Loop.PostMessage(window.WindowHandle(), kMsgApp + 5);
  // This unclaimed hot key does not reach OnXMessage.
  Loop.PostMessage(window.WindowHandle(), kMsgHotKey, 1);  // no child takes it
  Loop.RunUntilIdle();
  EXPECT_EQ(offered, (std::vector<uint32_t>{kMsgApp + 5}));
}

TEST_F(ComponentTest, OneShotTimersRunOnceAndSkipFreedGears) {
  int started = 0;
  TXStartTimer::Start(std::chrono::milliseconds(0), [&] { ++started; });
  auto kept = std::make_unique<TXAnswerGear>();
  auto freed = std::make_unique<TXAnswerGear>();
  TXIntCommandTimer::Start(std::chrono::milliseconds(0), *kept, 3);
  TXIntCommandTimer::Start(std::chrono::milliseconds(0), *freed, 4);
  freed.reset();
  Loop.RunUntilIdle();
  // The second run would show a timer that fires again; the freed gear's command is skipped
  // without touching it.
  Loop.RunUntilIdle();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(kept->Commands, (std::vector<int32_t>{3}));
}

}  // namespace
}  // namespace vx::components
