// Closing an X window the way a window manager asks a client to: kept apart from the tests
// because Xlib's macros collide with GoogleTest's names.
#pragma once

#include <string>

bool CloseX11Window(const std::string& display_name, unsigned long window);
