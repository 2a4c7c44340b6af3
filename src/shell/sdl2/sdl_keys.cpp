// Key maps of the SDL backend.
#include "shell/sdl2/sdl_keys.h"

#include <vector>

#include "machine/input.h"

namespace shell {

using zorvik::ControlKeyCode;

std::optional<SdlKeyMap> BuildKeyMap(const std::string& mapping, std::string* error) {
  SdlKeyMap map = {
      {SDLK_UP, ControlKeyCode("up")},
      {SDLK_DOWN, ControlKeyCode("down")},
      {SDLK_LEFT, ControlKeyCode("left")},
      {SDLK_RIGHT, ControlKeyCode("right")},
      {SDLK_z, ControlKeyCode("a")},
      {SDLK_x, ControlKeyCode("b")},
      {SDLK_c, ControlKeyCode("c")},
      {SDLK_RETURN, ControlKeyCode("start")},
      {SDLK_KP_ENTER, ControlKeyCode("start")},
      {SDLK_SPACE, ControlKeyCode("action")},
  };
  // The controls the mapping names lose their default keys; the rest keep theirs.
  std::vector<std::pair<SDL_Keycode, uint16_t>> given;
  size_t start = 0;
  while (start < mapping.size()) {
    size_t end = mapping.find(',', start);
    if (end == std::string::npos) end = mapping.size();
    const std::string pair = mapping.substr(start, end - start);
    start = end + 1;
    const size_t equals = pair.find('=');
    const uint16_t code = equals == std::string::npos ? 0 : ControlKeyCode(pair.substr(0, equals));
    if (code == 0) {
      *error = "--keys: \"" + pair +
               "\" is not CONTROL=KEY with CONTROL one of up, down, left, right, a, b, c, start, "
               "action";
      return std::nullopt;
    }
    const std::string key_name = pair.substr(equals + 1);
    const SDL_Keycode key = SDL_GetKeyFromName(key_name.c_str());
    if (key == SDLK_UNKNOWN) {
      *error = "--keys: \"" + key_name + "\" is not a key name (such as W, Return, Space, Left)";
      return std::nullopt;
    }
    given.emplace_back(key, code);
  }
  for (const auto& [key, code] : given) {
    std::erase_if(map, [code](const auto& entry) { return entry.second == code; });
  }
  for (const auto& [key, code] : given)
    map[key] = code;
  return map;
}

uint16_t ControllerKeyCode(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return ControlKeyCode("up");
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return ControlKeyCode("down");
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return ControlKeyCode("left");
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return ControlKeyCode("right");
    case SDL_CONTROLLER_BUTTON_A:
      return ControlKeyCode("a");
    case SDL_CONTROLLER_BUTTON_B:
      return ControlKeyCode("b");
    case SDL_CONTROLLER_BUTTON_X:
      return ControlKeyCode("c");
    case SDL_CONTROLLER_BUTTON_START:
      return ControlKeyCode("start");
    case SDL_CONTROLLER_BUTTON_Y:
      return ControlKeyCode("action");
    default:
      return 0;
  }
}

}  // namespace shell
