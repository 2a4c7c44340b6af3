// The window backend is linked into the zorvik executable only; it registers itself here so that
// the run command can open a window without the core depending on it.
#pragma once

#include <memory>
#include <string>

#include "shell/platform.h"

namespace shell {

struct WindowOptions {
  ScreenFormat screen;
  int scale = 2;  // the window's first size, in multiples of the frame
  bool fullscreen = false;
  std::string key_map;  // CONTROL=KEY,... (docs/running.md); empty: the default keys
};

struct WindowBackend {
  // Checks a key map; false and the problem in *error when it does not hold.
  bool (*check_key_map)(const std::string& key_map, std::string* error);
  // The platform, or nothing and the reason when no window can be opened.
  std::unique_ptr<Platform> (*create)(const WindowOptions& options, std::string* error);
};

void RegisterWindowBackend(const WindowBackend& backend);
// Null when the executable was built without one.
const WindowBackend* GetWindowBackend();

}  // namespace shell
