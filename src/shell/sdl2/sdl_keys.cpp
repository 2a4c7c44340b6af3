// SDL key names, key events and controller buttons.
#include "shell/sdl2/sdl_keys.h"

#include <string>
#include <string_view>

#include "machine/input.h"

namespace shell {

using zorvik::ControlKeyCode;

KeyNames SdlKeyNames() {
  return {[](std::string_view name) -> int32_t {
            // SDL_GetKeyFromName needs a terminated C string, which a string_view does not
            // promise, so the name is copied first.
            const std::string text(name);
            // A name SDL does not know comes back as SDLK_UNKNOWN, which is 0.
            return SDL_GetKeyFromName(text.c_str());
          },
          [](int32_t code) -> std::string { return SDL_GetKeyName(code); }};
}

KeyChord ChordOf(const SDL_KeyboardEvent& event) {
  const Uint16 mod = event.keysym.mod;
  uint8_t modifiers = 0;
  // Each KMOD mask covers the left and right key, so left Ctrl with both Shifts gives just kCtrl |
  // kShift.
  if (mod & KMOD_SHIFT) modifiers |= kShift;
  if (mod & KMOD_CTRL) modifiers |= kCtrl;
  if (mod & KMOD_ALT) modifiers |= kAlt;
  return {event.keysym.sym, modifiers};
}

uint16_t ControllerKeyCode(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      // The frontend's stick handling looks up the same four direction names, so pad and stick
      // press the same key codes.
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
      // Shoulder buttons, stick clicks and the like end here; callers check for 0 and press
      // nothing.
      return 0;
  }
}

}  // namespace shell
