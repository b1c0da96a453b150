#include "host/x11_windows.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/strings.h"
#include "host/environment.h"

namespace vx {

namespace {

template <class T>
struct FreeReply {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// Property values longer than this are not read (titles, class names and
// window lists are far shorter).
constexpr uint32_t kMaxPropertyWords = 4096;

class X11WindowSystem final : public INxWindowSystem {
 public:
  X11WindowSystem(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}
  ~X11WindowSystem() override { xcb_disconnect(c_); }

  std::vector<TXWindowInfo> TopLevelWindows() override {
    std::vector<TXWindowInfo> windows;
    const uint32_t self = static_cast<uint32_t>(::getpid());
    for (xcb_window_t w : Candidates()) {
      auto pid = Cardinal(w, Atom("_NET_WM_PID"));
      if (pid && *pid == self) continue;  // the setup's own windows are never targets
      TXWindowInfo info{w, ClassOf(w), TitleOf(w)};
      windows.push_back(std::move(info));
    }
    return windows;
  }

  uint32_t RegisterWindowMessage(std::string_view name) override {
    if (name.empty()) return 0;
    // Message names are compared without regard to case.
    const xcb_atom_t atom = Atom(LowerCase(name));
    if (atom == XCB_ATOM_NONE || atom > UINT32_MAX - kRegisteredMessageBase) return 0;
    return kRegisteredMessageBase + atom;
  }

  bool DeliverMessage(TXDesktopWindow window, uint32_t message, uint64_t wParam, int64_t lParam,
                      TXDeliveryWait wait) override {
    const auto l = static_cast<uint64_t>(lParam);
    return Send(window, window, 0, Atom(kWindowMessageType),
                {message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(wParam >> 32),
                 static_cast<uint32_t>(l), static_cast<uint32_t>(l >> 32)},
                wait);
  }

  bool RequestClose(TXDesktopWindow window) override {
    const xcb_atom_t netClose = Atom("_NET_CLOSE_WINDOW");
    if (WindowManagerSupports(netClose)) {
      // Timestamp 0 (current time), source 2: a request on the user's behalf.
      return Send(root_, window,
                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                  netClose, {XCB_CURRENT_TIME, 2, 0, 0, 0}, kWaitForever);
    }
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
    const auto accepted = Atoms(window, protocols);
    if (std::find(accepted.begin(), accepted.end(), deleteWindow) == accepted.end()) return false;
    return Send(window, window, 0, protocols, {deleteWindow, XCB_CURRENT_TIME, 0, 0, 0},
                kWaitForever);
  }

 private:
  // The atom of the name, interned on first use and then kept: an atom
  // never changes while the connection lives, and a message needs no round
  // trip for its type.
  xcb_atom_t Atom(std::string_view name) {
    {
      std::lock_guard lock(atomsLock_);
      if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    }
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    if (!reply) return XCB_ATOM_NONE;
    std::lock_guard lock(atomsLock_);
    atoms_.emplace(name, reply->atom);
    return reply->atom;
  }

  // The raw value of a property; nullopt when the window or property is
  // missing.
  std::optional<std::string> Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                      uint8_t format = 0) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, type, 0, kMaxPropertyWords), &error));
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE || (format != 0 && reply->format != format))
      return std::nullopt;
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(value, static_cast<size_t>(std::max(length, 0)));
  }

  std::vector<uint32_t> Words(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> words;
    auto value = Property(w, property, type, 32);
    if (!value || value->size() < 4) return words;
    words.resize(value->size() / 4);
    std::memcpy(words.data(), value->data(), words.size() * 4);
    return words;
  }

  std::vector<xcb_atom_t> Atoms(xcb_window_t w, xcb_atom_t property) {
    return Words(w, property, XCB_ATOM_ATOM);
  }

  std::optional<uint32_t> Cardinal(xcb_window_t w, xcb_atom_t property) {
    auto words = Words(w, property, XCB_ATOM_CARDINAL);
    if (words.empty()) return std::nullopt;
    return words.front();
  }

  // The window manager's client list and every child of the root: a window
  // manager lists only the windows it manages, while hidden windows (such
  // as the framework's utility window) stay children of the root.
  std::vector<xcb_window_t> Candidates() {
    std::vector<xcb_window_t> windows = Words(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return windows;
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (std::find(windows.begin(), windows.end(), first[i]) == windows.end())
        windows.push_back(first[i]);
    }
    return windows;
  }

  // WM_CLASS holds the instance name and the class name, each NUL-ended.
  std::string ClassOf(xcb_window_t w) {
    auto value = Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8);
    if (!value) return {};
    const size_t first = value->find('\0');
    if (first == std::string::npos) return {};
    const std::string rest = value->substr(first + 1);
    return rest.substr(0, rest.find('\0'));
  }

  std::string TitleOf(xcb_window_t w) {
    auto title = Property(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8);
    if (!title) title = Property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 8);
    return title ? title->substr(0, title->find('\0')) : std::string();
  }

  bool WindowManagerSupports(xcb_atom_t atom) {
    auto check = Words(root_, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.empty()) return false;
    auto supported = Atoms(root_, Atom("_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
  }

  bool Send(xcb_window_t destination, xcb_window_t window, uint32_t mask, xcb_atom_t type,
            std::array<uint32_t, 5> data, TXDeliveryWait wait) {
    if (type == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(c_, 0, destination, mask, reinterpret_cast<const char*>(&event));
    if (!wait) return xcb_flush(c_) > 0;
    // A round trip after the event: its answer arrives once the server has
    // passed the event on, and then the event's own error, if any, is known.
    const xcb_get_input_focus_cookie_t sync = xcb_get_input_focus(c_);
    if (xcb_flush(c_) <= 0 || !AwaitReply(sync.sequence, *wait)) {
      xcb_discard_reply(c_, sync.sequence);
      xcb_discard_reply(c_, sent.sequence);
      return false;
    }
    xcb_generic_error_t* error = xcb_request_check(c_, sent);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
  }

  // Waits up to `wait` for the reply to `sequence` and frees it; false when
  // it did not come in time or the connection failed.
  bool AwaitReply(unsigned int sequence, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const bool forever = wait == kWaitForever;
    const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + wait;
    for (;;) {
      void* reply = nullptr;
      xcb_generic_error_t* error = nullptr;
      if (xcb_poll_for_reply(c_, sequence, &reply, &error) != 0) {
        std::free(reply);
        std::free(error);
        return xcb_connection_has_error(c_) == 0;
      }
      int timeout = -1;
      if (!forever) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        timeout = static_cast<int>(std::min<int64_t>(left, INT32_MAX));
      }
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      if (::poll(&p, 1, timeout) < 0 && errno != EINTR) return false;
    }
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  std::mutex atomsLock_;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

}  // namespace

std::unique_ptr<INxWindowSystem> OpenX11WindowSystem() {
  const auto display = WindowDisplay();
  if (!display) return nullptr;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display->c_str(), &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::make_unique<X11WindowSystem>(c, it.data->root);
}

}  // namespace vx
