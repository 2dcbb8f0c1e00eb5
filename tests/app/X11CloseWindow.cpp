// Test helper: waits for a top-level X11 window with the given name, prints
// its geometry, and asks it to close the way a window manager does for the
// close box or Alt+F4 (a WM_DELETE_WINDOW message).
//
//   x11_close_window NAME SECONDS
//
// Exit status: 0 when the request was sent, 1 without a display, 2 when no
// such window appeared in time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string NameOf(Display* display, Window window) {
  XTextProperty text;
  std::string name;
  if (XGetWMName(display, window, &text) != 0 && text.value != nullptr) {
    name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
  }
  return name;
}

Window FindViewable(Display* display, const std::string& wanted) {
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    if (attributes.map_state == IsViewable && NameOf(display, children[i]) == wanted)
      found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NAME SECONDS\n", argv[0]);
    return 64;
  }
  const std::string wanted = argv[1];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  Window window = 0;
  while ((window = FindViewable(display, wanted)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "no viewable window named %s\n", wanted.c_str());
      XCloseDisplay(display);
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Let the program settle into its message loop before it is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
  std::printf("geometry=%d,%d,%u,%u\n", x, y, width, height);
  std::fflush(stdout);

  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  std::printf("close requested\n");
  XCloseDisplay(display);
  return 0;
}
