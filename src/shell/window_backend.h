// The window frontend is a module of the zorvik executable only; it registers itself here when it
// is loaded, so that the run command can open a window without the rest of the shell depending on
// it.
#pragma once

#include <string>

#include "shell/run_session.h"

namespace shell {

struct WindowOptions {
  int scale = 2;  // the window's first size, in multiples of the frame
  bool fullscreen = false;
  std::string key_map;   // NAME=KEY,... (docs/running.md); empty: none
  std::string key_file;  // the key map file; empty: the default one, if it is there
};

struct WindowBackend {
  // Checks the key map file and --keys; false and the problem in *error when they do not hold.
  bool (*check_key_map)(const WindowOptions& window, std::string* error);
  // Runs the image in a window until it ends or the window is closed; the exit status. Without a
  // display to open, the reason goes to standard error and the status is 1.
  int (*run)(const RunOptions& options, const WindowOptions& window);
};

void RegisterWindowBackend(const WindowBackend& backend);
// The window backend, loaded (src/shell/sdl2, a module beside the executable) the first time it is
// asked for; null when the executable was built without one or the module could not be loaded.
const WindowBackend* GetWindowBackend();
// Why GetWindowBackend gave null.
const std::string& WindowBackendError();

}  // namespace shell
