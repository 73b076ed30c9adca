// Test helper for window tests under a virtual X server:
//   xwindow count TITLE   prints how many top-level windows carry TITLE
//   xwindow close TITLE   asks each of them to close, as a window manager's
//                         close button does (WM_DELETE_WINDOW)
//   xwindow destroy TITLE destroys each of them from this other client, as a
//                         program that kills windows does
//   xwindow click TITLE X Y    a click of the first button at (X, Y) of the
//                              first such window, as the user's mouse gives it
//   xwindow key TITLE KEYS     keys pressed together and let go, such as
//                              "Return", "a" or "ctrl+v", into that window
//   xwindow type TITLE TEXT    the text typed key by key (ASCII)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Finds windows by exact title on the display named by DISPLAY, then prints their number or sends
// each a close request. main checks the arguments, FindWindows walks the tree from the root window
// and compares each WindowTitle, and AskToClose handles the matches. A window without a name has
// an empty title.
std::string WindowTitle(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

// Recurses below matches too, because a window manager may put a program's window inside a frame
// of its own. The root itself is not compared.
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
  // With an empty event mask, X delivers the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
}

void Focus(Display* display, Window window) {
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

void Click(Display* display, Window window, int x, int y) {
  Focus(display, window);
  Window child;
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

KeySym SymOf(const std::string& name) {
  if (name == "ctrl") return XK_Control_L;
  if (name == "shift") return XK_Shift_L;
  if (name == "alt") return XK_Alt_L;
  return XStringToKeysym(name.c_str());
}

// Keys joined by '+' go down in order and up in the reverse order.
bool Keys(Display* display, Window window, const std::string& spec) {
  std::vector<KeyCode> codes;
  for (size_t start = 0; start <= spec.size();) {
    const size_t end = std::min(spec.find('+', start), spec.size());
    const KeySym sym = SymOf(spec.substr(start, end - start));
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) return false;
    codes.push_back(code);
    start = end + 1;
  }
  Focus(display, window);
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
  XSync(display, False);
  return true;
}

bool Type(Display* display, Window window, const std::string& text) {
  for (char c : text) {
    const std::string name = c == ' ' ? "space" : std::string(1, c);
    const bool upper = c >= 'A' && c <= 'Z';
    if (!Keys(display, window, upper ? "shift+" + name : name)) return false;
  }
  return true;
}

int Act(Display* display, const std::string& verb, Window window, int argc, char** argv) {
  if (verb == "click" && argc == 5) {
    Click(display, window, std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  if (verb == "key" && argc == 4) return Keys(display, window, argv[3]) ? 0 : 2;
  if (verb == "type" && argc == 4) return Type(display, window, argv[3]) ? 0 : 2;
  std::fprintf(stderr, "usage: xwindow %s TITLE ...\n", verb.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc >= 3 ? argv[1] : "";
  const bool acts = verb == "click" || verb == "key" || verb == "type";
  if (verb != "count" && verb != "close" && verb != "destroy" && !acts) {
    std::fprintf(stderr, "usage: xwindow count|close|destroy|click|key|type TITLE ...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xwindow: no X display\n");
    return 2;
  }
  std::vector<Window> windows;
  FindWindows(display, DefaultRootWindow(display), argv[2], windows);
  if (acts) {
    const int status = windows.empty() ? 1 : Act(display, verb, windows.front(), argc, argv);
    XCloseDisplay(display);
    return status;
  }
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
