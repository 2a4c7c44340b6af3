// Key polling and the stylus.
#include "machine/input.h"

namespace zorvik {
namespace {

constexpr int32_t kFrameWidth = 240;
constexpr int32_t kFrameHeight = 320;
constexpr uint16_t kDown = 0x8000;
constexpr uint16_t kPressedSinceQuery = 0x0001;
constexpr uint16_t kActionKeyCode = 134;

// The result lies in 0 to bound - 1: with a bound of 240, 300 becomes 239.
int32_t Clamp(int32_t value, int32_t bound) {
  if (value < 0) return 0;
  return value >= bound ? bound - 1 : value;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Only the given name is lowered, so the names in kControls must stay lower-case. No control may
// have code 0, which the script parser takes as unknown.
uint16_t ControlKeyCode(std::string_view name) {
  for (const Control& control : kControls) {
    if (control.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = Lower(name[i]) == control.name[i];
    if (same) return control.key_code;
  }
  return 0;
}

std::string_view ControlName(uint16_t key_code) {
  for (const Control& control : kControls) {
    if (control.key_code == key_code) return control.name;
  }
  return {};
}

InputState::InputState()
    : raw_x_(kFrameWidth), raw_y_(kFrameHeight), pen_x_(kFrameWidth), pen_y_(kFrameHeight) {}

void InputState::PressKey(uint16_t key_code) {
  // Setting both bits lets a key pressed and released between two polls still be seen once, since
  // ReleaseKey clears only the down bit.
  keys_[key_code & 0xFF] = kDown | kPressedSinceQuery;
}

void InputState::ReleaseKey(uint16_t key_code) {
  keys_[key_code & 0xFF] &= static_cast<uint16_t>(~kDown);
}

void InputState::SaveState(vm::StateWriter& out) const {
  for (uint16_t key : keys_)
    out.U16(key);
  out.U16(key_flags_);
  out.U8(pen_down_);
  for (int32_t v : {raw_x_, raw_y_, pen_x_, pen_y_})
    out.U32(static_cast<uint32_t>(v));
}

void InputState::LoadState(vm::StateReader& in) {
  for (uint16_t& key : keys_)
    key = in.U16();
  key_flags_ = in.U16();
  // Stylus compares this with 1, so any other nonzero value is brought to 1.
  pen_down_ = in.U8() != 0 ? 1 : 0;
  for (int32_t* v : {&raw_x_, &raw_y_, &pen_x_, &pen_y_})
    *v = static_cast<int32_t>(in.U32());
}

bool InputState::Query(uint16_t key_code) {
  const uint16_t state = keys_[key_code & 0xFF];
  // A tap is reported by one query and then gone, while a held key keeps its down bit and is
  // reported until its release.
  keys_[key_code & 0xFF] = state & static_cast<uint16_t>(~kPressedSinceQuery);
  return state != 0;
}

bool InputState::Stylus(StylusKind kind, uint32_t x, uint32_t y) {
  switch (kind) {
    case StylusKind::kDown:
      pen_down_ = 1;
      break;
    case StylusKind::kUp:
      pen_down_ = 0;
      break;
    case StylusKind::kMove:
      if (pen_down_ != 1) return false;
      break;
  }
  raw_x_ = static_cast<int32_t>(x & 0xFFFF);
  raw_y_ = static_cast<int32_t>(y & 0xFFFF);
  return true;
}

void InputState::Poll() {
  // The display's default key list: up, down, left, right, A, B, C, start.
  uint16_t flags = 0;
  // While up is reported, down is not queried and keeps its pressed bit, so a tap of down shows at
  // the first later poll without up. Left and right work the same way.
  if (Query(kControls[0].key_code)) {
    flags |= kKeyUp;
  } else if (Query(kControls[1].key_code)) {
    flags |= kKeyDown;
  }
  if (Query(kControls[2].key_code)) {
    flags |= kKeyLeft;
  } else if (Query(kControls[3].key_code)) {
    flags |= kKeyRight;
  }
  // The order must match entries 4 to 7 of kControls, which the loop reads by index.
  constexpr uint16_t kButtons[] = {kKeyA, kKeyB, kKeyC, kKeyStart};
  for (int i = 0; i < 4; ++i) {
    if (Query(kControls[4 + i].key_code)) flags |= kButtons[i];
  }
  if (Query(kActionKeyCode)) flags |= kKeyAction;
  key_flags_ = flags;
  // The pen position changes only here and in LoadState, so between polls the program sees the
  // last one. The starting raw position (240, 320) becomes (239, 0).
  pen_x_ = Clamp(raw_x_, kFrameWidth);
  // Row 0 of the picture seen is the frame's top row, H - 1 counted from the bottom.
  pen_y_ = Clamp(kFrameHeight - 1 - raw_y_, kFrameHeight);
}

}  // namespace zorvik
