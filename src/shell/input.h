// Keys and stylus as the hosted program sees them: the key flags, rebuilt at every key poll from
// the asynchronous key state, and the pen position and state, moved by stylus messages and
// mapped to frame coordinates (y from the bottom) at each poll. Written on the main thread, read
// by the system class on the worker as plain words.
#pragma once

#include <cstdint>

namespace shell {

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

inline constexpr uint16_t kActionKeyCode = 134;

enum class StylusKind { kDown, kUp, kMove };

// Window creation: the eight codes of the display's key list (up, down, left, right, A, B, C,
// start) become the polled keys, the flags are cleared and the pen goes to (240, 320), raw and
// mapped, lifted.
void InitInput(const uint16_t (&key_codes)[8]);

// Rebuilds the key flags (up over down, left over right) and maps the raw stylus position to the
// pen position, clamped to the frame.
void PollKeys();
// A stylus message: position packs the client x (low 16 bits) and y (high 16 bits).
void OnStylus(StylusKind kind, uint32_t position);

uint16_t KeyFlags();
int32_t PenX();
int32_t PenY();
uint8_t PenDown();

}  // namespace shell
