// The asynchronous key state table.
#include "shell/key_state.h"

#include <array>
#include <atomic>

#include "resources/cp1252.h"
#include "shell/input_script.h"

namespace shell {
namespace {

constexpr uint16_t kDown = 0x8000;
constexpr uint16_t kPressedSinceQuery = 0x0001;

// Written by the main thread's event handling, read by its key poll; a word per key code.
std::array<std::atomic<uint16_t>, 256> g_keys{};

}  // namespace

uint16_t ControlKeyCode(std::string_view name) {
  const std::string folded = res::FoldCp1252(name);
  for (const Control& control : kControls) {
    if (control.name == folded) return control.key_code;
  }
  return 0;
}

std::string_view ControlName(uint16_t key_code) {
  for (const Control& control : kControls) {
    if (control.key_code == key_code) return control.name;
  }
  return {};
}

void PressKey(uint16_t key_code) {
  g_keys[key_code & 0xFF] = kDown | kPressedSinceQuery;
  RecordEvent({.kind = ScriptEvent::Kind::kKeyDown, .key_code = key_code});
}

void ReleaseKey(uint16_t key_code) {
  g_keys[key_code & 0xFF].fetch_and(static_cast<uint16_t>(~kDown));
  RecordEvent({.kind = ScriptEvent::Kind::kKeyUp, .key_code = key_code});
}

uint16_t AsyncKeyState(uint16_t key_code) {
  return g_keys[key_code & 0xFF].fetch_and(static_cast<uint16_t>(~kPressedSinceQuery));
}

}  // namespace shell
