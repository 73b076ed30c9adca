// Test helper for window tests under a virtual X server:
//   xwindow count TITLE   prints how many top-level windows carry TITLE
//   xwindow close TITLE   asks each of them to close, as a window manager's
//                         close button does (WM_DELETE_WINDOW)
//   xwindow destroy TITLE destroys each of them from this other client, as a
//                         program that kills windows does
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string WindowTitle(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

void FindWindows(Display* display, Window parent, const std::string& title, std::vector<Window>& found) {
  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    if (WindowTitle(display, children[i]) == title) found.push_back(children[i]);
    FindWindows(display, children[i], title, found);
  }
  if (children) XFree(children);
}

void AskToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc == 3 ? argv[1] : "";
  if (verb != "count" && verb != "close" && verb != "destroy") {
    std::fprintf(stderr, "usage: xwindow count|close|destroy TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xwindow: no X display\n");
    return 2;
  }
  std::vector<Window> windows;
  FindWindows(display, DefaultRootWindow(display), argv[2], windows);
  if (verb == "count") {
    std::printf("%zu\n", windows.size());
  } else {
    for (Window window : windows) {
      if (verb == "close") {
        AskToClose(display, window);
      } else {
        XDestroyWindow(display, window);
      }
    }
  }
  XCloseDisplay(display);
  return windows.empty() && verb != "count" ? 1 : 0;
}
