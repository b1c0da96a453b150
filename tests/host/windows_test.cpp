#include "host/windows.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "host/environment.h"
#include "host/x11_windows.h"
#include "test_support.h"
#include "x_display.h"

namespace vx {
namespace {

// A private X server, with a real window manager (openbox) on it when the
// parameter is set.
class XServer : public ::testing::TestWithParam<bool> {
 protected:
  bool WithWindowManager() const { return GetParam(); }

  void SetUp() override {
    const std::string missing = test::XDisplay::Missing(WithWindowManager());
    if (!missing.empty()) GTEST_SKIP() << missing;
    x_.Start(WithWindowManager());
    ws_ = OpenWindowSystem();
  }
  void TearDown() override {
    ws_.reset();
    x_.Stop();
  }

  test::Child& Client(const std::string& title, const std::string& className, bool hidden = false) {
    return x_.Client(title, className, hidden);
  }

  test::XDisplay x_;
  std::unique_ptr<INxWindowSystem> ws_;
};

INSTANTIATE_TEST_SUITE_P(WindowManager, XServer, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Openbox" : "Bare"; });

TEST_P(XServer, ARegisteredMessageHasTheSameIdInEveryProcess) {
  const uint32_t id = ws_->RegisterWindowMessage("KTBActivateApplication");
  EXPECT_GE(id, kRegisteredMessageBase);
  EXPECT_NE(ws_->RegisterWindowMessage("SomethingElse"), id);
  test::Child other =
      test::StartChild({VELMORA_X_TEST_CLIENT, "register", "ktbACTIVATEapplication"});
  EXPECT_EQ(test::ReadLine(other.Out), std::to_string(id));
  EXPECT_EQ(test::FinishChild(other), 0);
}

TEST_P(XServer, FindsWindowsByExactClassAndTitleButNeverItsOwn) {
  Client("Corvessa", "CorvessaMain");
  Client("Corvessa Viewer", "CorvessaMain");
  // A window of this process, marked with its pid as toolkits do.
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  const xcb_window_t own = xcb_generate_id(c);
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, own, root->root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual, 0, nullptr);
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 8,
                      "Corvessa");
  std::free(atom);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  EXPECT_EQ(FindWindows(*ws_, "", "Corvessa").size(), 1u);
  EXPECT_EQ(FindWindows(*ws_, "CorvessaMain", "").size(), 2u);
  // A window manager adds windows of its own (frames, its check window).
  if (!WithWindowManager()) {
    EXPECT_EQ(FindWindows(*ws_, "", "").size(), 2u);
  }
  EXPECT_TRUE(FindWindows(*ws_, "corvessamain", "").empty());
  EXPECT_TRUE(FindWindows(*ws_, "", "corvessa").empty());
  xcb_disconnect(c);
}

TEST_P(XServer, MessagesCarryTheirIdAndParameters) {
  test::Child& target = Client("Target", "Receiver");
  EXPECT_TRUE(PostToWindows(*ws_, "Receiver", "Target", 0x400, 0x1234567890ull, -5));
  EXPECT_EQ(test::ReadLine(target.Out), "message 1024 78187493520 -5");
  EXPECT_TRUE(SendToWindows(*ws_, "", "Target", 0x401, 1, 2));
  EXPECT_EQ(test::ReadLine(target.Out), "message 1025 1 2");
  EXPECT_FALSE(PostToWindows(*ws_, "", "Nobody", 0x400, 0, 0));
}

// The framework's utility window is hidden: a window manager does not list
// it, yet it is found and asked to close.
TEST_P(XServer, AskApplicationsToCloseReachesFrameworkAndOtherWindows) {
  test::Child& framework = Client("Corvessa", std::string(kUtilWindowClass), true);
  test::Child& plain = Client("Corvessa Viewer", "CorvessaViewer");
  test::Child& bystander = Client("Notes", "Editor");

  EXPECT_TRUE(AskApplicationsToClose(*ws_, "Corvessa\r\n\r\nCorvessa Viewer\r\n"));
  const uint32_t activate = ws_->RegisterWindowMessage("KTBActivateApplication");
  EXPECT_EQ(test::ReadLine(framework.Out), "message " + std::to_string(activate) + " 2 0");
  EXPECT_EQ(test::ReadLine(framework.Out), "terminate");
  EXPECT_EQ(test::ReadLine(plain.Out), "close");
  EXPECT_EQ(test::FinishChild(framework), 0);
  EXPECT_EQ(test::FinishChild(plain), 0);

  // The bystander's first event is this probe, not a close request.
  EXPECT_TRUE(PostToWindows(*ws_, "", "Notes", 0x402, 0, 0));
  EXPECT_EQ(test::ReadLine(bystander.Out), "message 1026 0 0");
  EXPECT_FALSE(AskApplicationsToClose(*ws_, "Nothing by this name"));
}

// Once the server stops answering, a send with a timeout gives up in time
// instead of waiting for it.
TEST_P(XServer, SendWithATimeoutGivesUp) {
  Client("Target", "Receiver");
  const auto targets = FindWindows(*ws_, "Receiver", "Target");
  ASSERT_EQ(targets.size(), 1u);
  ASSERT_TRUE(ws_->DeliverMessage(targets[0].Handle, 0x400, 0, 0, kWaitForever));
  ASSERT_EQ(::kill(x_.Server().Pid, SIGSTOP), 0);
  EXPECT_FALSE(ws_->DeliverMessage(targets[0].Handle, 0x400, 0, 0, std::chrono::milliseconds(200)));
  ASSERT_EQ(::kill(x_.Server().Pid, SIGCONT), 0);
  EXPECT_TRUE(ws_->DeliverMessage(targets[0].Handle, 0x400, 0, 0, kWaitForever));
}

// In a sandbox only the display given for it is used, never the desktop's.
TEST_P(XServer, ASandboxUsesOnlyItsOwnDisplay) {
  Client("Corvessa", std::string(kUtilWindowClass), true);
  test::Sandbox sandbox;
  ::unsetenv("VELMORA_DISPLAY");
  EXPECT_TRUE(FindWindows(*OpenWindowSystem(), "", "Corvessa").empty());
  EXPECT_FALSE(AskApplicationsToClose(*OpenWindowSystem(), "Corvessa"));
  ::setenv("VELMORA_DISPLAY", x_.Display().c_str(), 1);
  EXPECT_EQ(FindWindows(*OpenWindowSystem(), "", "Corvessa").size(), 1u);
}

// A display that cannot register messages (its atoms cannot be interned)
// and records what it is asked to deliver; X cannot be made to fail so.
class UnregisteringDisplayDouble final : public INxWindowSystem {
 public:
  std::vector<TXWindowInfo> TopLevelWindows() override {
    return {{1, std::string(kUtilWindowClass), "Corvessa"}, {2, "Viewer", "Corvessa"}};
  }
  uint32_t RegisterWindowMessage(std::string_view) override { return 0; }
  bool DeliverMessage(TXDesktopWindow, uint32_t message, uint64_t, int64_t,
                      TXDeliveryWait) override {
    delivered.push_back(message);
    return true;
  }
  bool RequestClose(TXDesktopWindow window) override {
    closed.push_back(window);
    return true;
  }
  std::vector<uint32_t> delivered;
  std::vector<TXDesktopWindow> closed;
};

TEST(UnregisteredMessage, IsNeverSentAsMessageZero) {
  UnregisteringDisplayDouble ws;
  EXPECT_TRUE(AskApplicationsToClose(ws, "Corvessa"));
  EXPECT_TRUE(ws.delivered.empty());
  EXPECT_EQ(ws.closed, std::vector<TXDesktopWindow>{2});
}

TEST(NoDisplay, FindsNothingAndDeliversNothing) {
  const std::optional<std::string> previous = GetEnv("DISPLAY");
  ::unsetenv("DISPLAY");
  auto ws = OpenWindowSystem();
  if (previous) ::setenv("DISPLAY", previous->c_str(), 1);
  EXPECT_TRUE(FindWindows(*ws, "", "").empty());
  EXPECT_FALSE(AskApplicationsToClose(*ws, "Corvessa"));
  const uint32_t id = ws->RegisterWindowMessage("KTBActivateApplication");
  EXPECT_NE(id, 0u);
  EXPECT_EQ(ws->RegisterWindowMessage("ktbactivateapplication"), id);
  EXPECT_NE(ws->RegisterWindowMessage("Other"), id);
}

}  // namespace
}  // namespace vx
