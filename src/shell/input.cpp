// Key polling and the stylus.
#include "shell/input.h"

#include <atomic>

#include "shell/key_state.h"

namespace shell {
namespace {

// Turns key state and stylus messages into the flags and pen position that the hosted program
// reads. InitInput must run first, since the polled key codes are all 0 until then. OnStylus
// stores only the raw position and whether the pen is down; PollKeys maps that position to the
// frame, so a move reaches PenX and PenY at the next poll while PenDown changes at once.
constexpr int kScale = 1;  // the display scale
constexpr int32_t kFrameWidth = 240 * kScale;
constexpr int32_t kFrameHeight = 320 * kScale;

// up, down, left, right, A, B, C, start
uint16_t g_key_codes[8] = {};
std::atomic<uint16_t> g_key_flags{0};
std::atomic<uint8_t> g_pen_down{0};
std::atomic<int32_t> g_raw_x{0}, g_raw_y{0};
std::atomic<int32_t> g_pen_x{0}, g_pen_y{0};

// Either bit counts, so a key pressed and released between two polls still reads as pressed once;
// the query itself clears that mark.
bool Pressed(uint16_t key_code) {
  return AsyncKeyState(key_code) != 0;
}

int32_t Clamp(int32_t value, int32_t bound) {
  if (value < 0) return 0;
  return value >= bound ? bound - 1 : value;
}

}  // namespace

void InitInput(const uint16_t (&key_codes)[8]) {
  for (int i = 0; i < 8; ++i)
    g_key_codes[i] = key_codes[i];
  g_key_flags = 0;
  g_raw_x = g_pen_x = kFrameWidth / kScale;
  g_raw_y = g_pen_y = kFrameHeight / kScale;
  g_pen_down = 0;
}

void PollKeys() {
  // Rebuilt bit by bit in the shared word, as a reader on another thread may see it.
  g_key_flags = 0;
  // While up is held, down is not queried, so a tap of down keeps its mark until a poll finds up
  // released.
  if (Pressed(g_key_codes[0])) {
    g_key_flags |= kKeyUp;
  } else if (Pressed(g_key_codes[1])) {
    g_key_flags |= kKeyDown;
  }
  if (Pressed(g_key_codes[2])) {
    g_key_flags |= kKeyLeft;
  } else if (Pressed(g_key_codes[3])) {
    g_key_flags |= kKeyRight;
  }
  constexpr uint16_t kButtons[] = {kKeyA, kKeyB, kKeyC, kKeyStart};
  for (int i = 0; i < 4; ++i) {
    if (Pressed(g_key_codes[4 + i])) g_key_flags |= kButtons[i];
  }
  if (Pressed(kActionKeyCode)) g_key_flags |= kKeyAction;

  g_pen_x = g_raw_x.load();
  // Raw y 100 becomes 220; raw y 0 becomes 320, which the clamp below brings to 319.
  g_pen_y = kFrameHeight / kScale - g_raw_y;
  g_pen_x = Clamp(g_pen_x, kFrameWidth);
  g_pen_y = Clamp(g_pen_y, kFrameHeight);
}

void OnStylus(StylusKind kind, uint32_t position) {
  const auto x = static_cast<int32_t>((position & 0xFFFF) / kScale);
  const auto y = static_cast<int32_t>((position >> 16) / kScale);
  switch (kind) {
    case StylusKind::kDown:
      g_pen_down = 1;
      break;
    case StylusKind::kUp:
      g_pen_down = 0;
      break;
    case StylusKind::kMove:
      // A move with the pen lifted leaves the raw position as it was.
      if (g_pen_down != 1) return;
      break;
  }
  g_raw_x = x;
  g_raw_y = y;
}

uint16_t KeyFlags() {
  return g_key_flags;
}
int32_t PenX() {
  return g_pen_x;
}
int32_t PenY() {
  return g_pen_y;
}
uint8_t PenDown() {
  return g_pen_down;
}

}  // namespace shell
