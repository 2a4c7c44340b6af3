// Keys and game controller buttons of the SDL backend, as the virtual key codes that key polling
// reads: the default map, and maps given as CONTROL=KEY,... with SDL's key names.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace shell {

using SdlKeyMap = std::map<SDL_Keycode, uint16_t>;

// Arrow keys = direction pad, Z X C = buttons A B C, Enter = start, Space = action; then the
// given map's keys take over the controls it names.
std::optional<SdlKeyMap> BuildKeyMap(const std::string& mapping, std::string* error);

// The virtual key code of a game controller button (0: none): d-pad = direction pad, A B X = the
// buttons, Start = start, Y = action.
uint16_t ControllerKeyCode(uint8_t button);

}  // namespace shell
