// Keys and stylus as the hosted program sees them. Frontends and input scripts press and release
// keys by virtual key code (several controls may share a code: a key and a gamepad button) and
// move the stylus in frame pixels from the top-left corner; at each key poll the key flags are
// rebuilt from the key table and the pen position is mapped to frame coordinates (y from the
// bottom).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vm/state_stream.h"

namespace zorvik {

// The nine controls that the key flags report, by their virtual key codes: the display's default
// key list (up, down, left, right, A, B, C, start) and the fixed action code.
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

// Key flag bits.
inline constexpr uint16_t kKeyUp = 0x0001;
inline constexpr uint16_t kKeyDown = 0x0002;
inline constexpr uint16_t kKeyLeft = 0x0004;
inline constexpr uint16_t kKeyRight = 0x0008;
inline constexpr uint16_t kKeyA = 0x0010;
inline constexpr uint16_t kKeyB = 0x0020;
inline constexpr uint16_t kKeyC = 0x0040;
inline constexpr uint16_t kKeyStart = 0x0080;
inline constexpr uint16_t kKeyAction = 0x0100;

enum class StylusKind : uint8_t { kDown, kUp, kMove };

class InputState {
 public:
  // The display's key list becomes the polled keys; the pen starts at (240, 320), lifted.
  InputState();

  void PressKey(uint16_t key_code);
  void ReleaseKey(uint16_t key_code);
  // A move counts only while the stylus is down; false when it does not.
  bool Stylus(StylusKind kind, uint32_t x, uint32_t y);

  // Rebuilds the key flags (up over down, left over right) from the keys pressed since the last
  // poll or still down, and maps the stylus to the pen position, clamped to the frame.
  void Poll();

  uint16_t KeyFlags() const { return key_flags_; }
  int32_t PenX() const { return pen_x_; }
  int32_t PenY() const { return pen_y_; }
  uint8_t PenDown() const { return pen_down_; }

  // Everything above, in a saved state; the values are taken as they come (any is harmless).
  void SaveState(vm::StateWriter& out) const;
  void LoadState(vm::StateReader& in);

 private:
  // Bit 15 while the key is down, bit 0 when it was pressed since the previous query (which the
  // query clears).
  bool Query(uint16_t key_code);

  std::array<uint16_t, 256> keys_{};
  uint16_t key_flags_ = 0;
  uint8_t pen_down_ = 0;
  int32_t raw_x_, raw_y_, pen_x_, pen_y_;
};

}  // namespace zorvik
