// A private X server for the tests that need windows: Xvfb on a display
// number it picks itself, optionally with a real window manager (openbox)
// on it, and test client windows (x_test_client) that report what they
// receive. DISPLAY and VELMORA_DISPLAY name the display while it runs.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace vx::test {

// The full path of `program` in PATH; empty when it is not there.
std::string FindInPath(const std::string& program);

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay() { Stop(); }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Why the display cannot run on this machine (a program is missing);
  // empty when it can.
  static std::string Missing(bool withWindowManager);

  // Starts the server (and the window manager, waiting until it manages
  // windows). Reports failures as fatal test failures.
  void Start(bool withWindowManager);
  // Ends the clients, the window manager and the server and restores the
  // environment; also done by the destructor.
  void Stop();

  const std::string& Display() const { return display_; }
  Child& Server() { return server_; }

  // Starts a test client window (unmapped with `hidden`, as the framework's
  // utility window is) and waits until it is on the display.
  Child& Client(const std::string& title, const std::string& className, bool hidden = false);

 private:
  Child server_, windowManager_;
  std::string display_;
  std::filesystem::path wmFolder_;
  std::deque<Child> clients_;  // references stay valid as clients are added
  std::vector<std::pair<const char*, std::optional<std::string>>> previous_;
};

}  // namespace vx::test
