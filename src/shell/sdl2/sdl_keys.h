// SDL's side of the keyboard and game controllers: SDL's key names for the key bindings, the
// modifiers of a key event, and controller buttons as the device's controls.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/hotkeys.h"

namespace shell {

// SDL's key names (W, Return, Space, Left, F5, Backspace...).
KeyNames SdlKeyNames();

// A key event as a chord: its key with Shift, Ctrl and Alt (either side); other modifiers
// (Num Lock, Caps Lock, the system key) do not count.
KeyChord ChordOf(const SDL_KeyboardEvent& event);

// The virtual key code of a game controller button (0: none): d-pad = direction pad, A B X = the
// buttons, Start = start, Y = action.
uint16_t ControllerKeyCode(uint8_t button);

}  // namespace shell
