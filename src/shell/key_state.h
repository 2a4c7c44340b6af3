// The asynchronous key state that key polling reads: per virtual key code, whether the key is
// down and whether it was pressed since the last query. The backends and input scripts press
// and release keys here; several controls may share one code (a key and a gamepad button).
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The nine controls that the key flags report, by their virtual key codes: the display layer's
// default key list (up, down, left, right, A, B, C, start) and the fixed action code.
struct Control {
  std::string_view name;  // as written in key maps and input scripts
  uint16_t key_code;
};
inline constexpr Control kControls[] = {
    {"up", 38}, {"down", 40}, {"left", 37},   {"right", 39},   {"a", 195},
    {"b", 196}, {"c", 193},   {"start", 194}, {"action", 134},
};
// The key code of a control name (any case), or 0.
uint16_t ControlKeyCode(std::string_view name);
std::string_view ControlName(uint16_t key_code);

void PressKey(uint16_t key_code);
void ReleaseKey(uint16_t key_code);
// Bit 15 while the key is down, bit 0 when it was pressed since the previous query (which this
// query clears).
uint16_t AsyncKeyState(uint16_t key_code);

}  // namespace shell
