// WM_DELETE_WINDOW for a window of another client.
#include "window/x11_close.h"

#include <X11/Xlib.h>

// Opens its own connection to the named display, sends the window one ClientMessage and returns
// false only when that connection cannot be opened.
bool CloseX11Window(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Closing the connection also flushes the queued event to the server.
  XCloseDisplay(display);
  return true;
}
