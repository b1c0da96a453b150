// Test helper: a small X client on the display of $DISPLAY.
//   x_test_client window TITLE CLASS [hidden]  maps a top-level window (or,
//       with "hidden", creates one and leaves it unmapped, as the
//       framework's utility window is) with that title and class that takes
//       WM_DELETE_WINDOW, says "ready", then
//       reports what it receives: "close" (WM_DELETE_WINDOW; it exits),
//       "message ID WPARAM LPARAM" for window messages, and "terminate"
//       after a "KTBActivateApplication" message with wParam 2 (it exits).
//       With "--mutex NAME" at the end it holds that named mutex until it
//       exits, as a running application does.
//   x_test_client register NAME  prints the id registered for NAME.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/named_mutex.h"
#include "host/windows.h"
#include "host/x11_windows.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

std::vector<uint32_t> Words(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                            xcb_atom_t type) {
  std::vector<uint32_t> words;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    words.assign(value, value + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return words;
}

bool WindowManagerRuns(xcb_connection_t* c, xcb_window_t root) {
  return !Words(c, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

// Waits until the window manager lists `w` among its clients.
void AwaitListed(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t clients = Atom(c, "_NET_CLIENT_LIST");
  for (;;) {
    const auto list = Words(c, root, clients, XCB_ATOM_WINDOW);
    if (std::find(list.begin(), list.end(), w) != list.end()) break;
    std::free(xcb_wait_for_event(c));
  }
  const uint32_t none = 0;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &none);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int RunWindow(const std::string& title, const std::string& className, bool hidden) {
  const uint32_t activate =
      vx::OpenWindowSystem()->RegisterWindowMessage(vx::kActivateApplicationMessage);
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 3;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 120, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, 0, nullptr);
  const auto length = static_cast<uint32_t>(title.size());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                      title.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"),
                      8, length, title.data());
  const std::string classValue = std::string("test") + '\0' + className + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(classValue.size()), classValue.data());
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
  if (!hidden) xcb_map_window(c, w);
  // A round trip: everything above is on the server before "ready".
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // A window manager takes a mapped window over (a frame around it) before
  // it lists it; "ready" waits until it is listed.
  if (!hidden && WindowManagerRuns(c, it.data->root)) AwaitListed(c, it.data->root, w);
  Say("ready");

  const xcb_atom_t messageType = Atom(c, std::string(vx::kWindowMessageType).c_str());
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
      const uint32_t* d = m->data.data32;
      if (m->type == protocols && d[0] == deleteWindow) {
        Say("close");
        std::free(event);
        break;
      }
      if (m->type == messageType) {
        const uint64_t wParam = d[1] | (uint64_t{d[2]} << 32);
        const int64_t lParam = static_cast<int64_t>(d[3] | (uint64_t{d[4]} << 32));
        Say("message " + std::to_string(d[0]) + " " + std::to_string(wParam) + " " +
            std::to_string(lParam));
        if (d[0] == activate && wParam == 2) {
          Say("terminate");
          std::free(event);
          break;
        }
      }
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<vx::TNxNamedMutex> mutex;
  if (args.size() >= 2 && args[args.size() - 2] == "--mutex") {
    mutex.emplace(args.back());
    if (!mutex->Held()) return 4;
    args.resize(args.size() - 2);
  }
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "window" && (args.size() == 3 || (args.size() == 4 && args[3] == "hidden")))
    return RunWindow(args[1], args[2], args.size() == 4);
  if (mode == "register" && args.size() == 2) {
    Say(std::to_string(vx::OpenWindowSystem()->RegisterWindowMessage(args[1])));
    return 0;
  }
  return 2;
}
