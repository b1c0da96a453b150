/*
 * Runs a private Xvfb server for tests, optionally with openbox on it, and starts helper client
 * windows there. Start saves DISPLAY and VELMORA_DISPLAY, launches Xvfb, reads the display number
 * it prints and points both variables at it; with a window manager it then waits for a line that
 * openbox's start-up command writes into a FIFO. Stop undoes Start in reverse order, and is safe
 * to call again because it resets what it has finished.
 */
#include "x_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/environment.h"

namespace vx::test {
namespace fs = std::filesystem;

// Walks each colon-separated PATH entry, or "/usr/bin:/bin" when PATH is unset, and returns the
// first candidate this process may execute. Looping while start is at most the size also visits a
// trailing empty entry: for "/a:" it tries "/a/prog", then the relative "prog".
std::string FindInPath(const std::string& program) {
  const std::string path = GetEnv("PATH").value_or("/usr/bin:/bin");
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(':', start), path.size());
    const fs::path candidate = fs::path(path.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Xvfb is checked first, so when both programs are missing only the Xvfb reason comes back.
std::string XDisplay::Missing(bool withWindowManager) {
  if (FindInPath("Xvfb").empty()) return "Xvfb is not installed; the X11 backend is not tested";
  if (withWindowManager && FindInPath("openbox").empty())
    return "openbox is not installed; windows under a window manager are not tested";
  return {};
}

void XDisplay::Start(bool withWindowManager) {
  // A nullopt records that the variable was unset, so Stop unsets it again instead of leaving the
  // test display behind.
  for (const char* name : {"DISPLAY", "VELMORA_DISPLAY"})
    previous_.emplace_back(name, GetEnv(name));
  // Xvfb writes the display number to standard output once it accepts
  // connections.
  server_ = StartChild({FindInPath("Xvfb"), "-displayfd", "1", "-nolisten", "tcp", "-noreset",
                        "-screen", "0", "320x240x24"});
  // An empty line means Xvfb ended or closed its output without a number; the fatal assertion
  // leaves Start before any variable changes.
  const std::string number = ReadLine(server_.Out);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::setenv("VELMORA_DISPLAY", display_.c_str(), 1);
  if (withWindowManager) {
    // Openbox drops map requests while it starts; its start-up command runs
    // once it manages windows, and tells the test through a FIFO.
    std::string folder = (fs::temp_directory_path() / "velmora-wm-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the string's own buffer, so folder afterwards names the
    // folder it created.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    wmFolder_ = folder;
    const fs::path fifo = wmFolder_ / "started";
    FifoReader started(fifo);
    windowManager_ = StartChild({FindInPath("openbox"), "--sm-disable", "--startup",
                                 "sh -c 'echo up > " + fifo.string() + "'"});
    ASSERT_EQ(started.ReadAll(), "up\n") << "openbox did not start";
  }
}

void XDisplay::Stop() {
  // A Pid at or below zero marks a process that was never started or was already reset below.
  for (Child* c : {&windowManager_, &server_}) {
    if (c->Pid > 0) ::kill(c->Pid, SIGCONT);  // in case a test stopped it
  }
  // Clients are killed and reaped before the window manager and server they are connected to.
  for (Child& c : clients_) {
    ::kill(c.Pid, SIGKILL);
    FinishChild(c);
  }
  clients_.clear();
  // The window manager ends before the server; resetting each Child lets a second Stop, such as
  // the destructor's, skip it.
  for (Child* c : {&windowManager_, &server_}) {
    if (c->Pid <= 0) continue;
    ::kill(c->Pid, SIGTERM);
    FinishChild(*c);
    *c = Child{};
  }
  if (!wmFolder_.empty()) fs::remove_all(wmFolder_);
  wmFolder_.clear();
  for (const auto& [name, value] : previous_) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Cleared so a later Stop does not restore the same values a second time.
  previous_.clear();
}

// The helper says "ready" only after a round trip, and after a running window manager lists the
// window. A different first line is only a non-fatal expectation, and the Child is still returned.
Child& XDisplay::Client(const std::string& title, const std::string& className, bool hidden) {
  std::vector<std::string> argv{VELMORA_X_TEST_CLIENT, "window", title, className};
  if (hidden) argv.emplace_back("hidden");
  clients_.push_back(StartChild(argv));
  EXPECT_EQ(ReadLine(clients_.back().Out), "ready");
  return clients_.back();
}

}  // namespace vx::test
