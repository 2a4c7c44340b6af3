// The web frontend: the machine compiled to WebAssembly and stepped by the page (web/player.js)
// from the browser's animation frames. Like the headless frontend it owns one machine and steps
// it; the page owns the loop, the canvas, the input devices and the real time. The functions
// below, exported as `_zv_*`, are all the page sees:
//
//   zv_start(path, live)     loads the image (its files written into the in-memory file system
//                            first), its clock starting at a new value each launch when live;
//                            0 when the run is already over
//   zv_run_frame()           one step: 0 frame, 1 idle, 2 busy, 3 ended (zorvik::Step)
//   zv_frame_rgba()          the frame last shown, 240 x 320 RGBA from the top row
//   zv_key / zv_stylus / zv_focus, zv_now, zv_frames, zv_ended, zv_exit_status
//
// Message boxes go to the page (Module.zorvikMessage), which shows them in a dialog and steps
// no further until it is closed: the program goes on, as on the desktop, after the box. Settings
// live in the browser's storage (Module.zorvikSettingRead/Write), per game, under keys folded
// to lower case as the desktop's store folds them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/frame_capture.h"
#include "machine/input_script.h"
#include "machine/machine.h"
#include "resources/cp1252.h"
#include "resources/png_encoder.h"
#include "shell/live_clock.h"

// The page's side, in JavaScript. Texts cross as Windows-1252 bytes, one character per byte.
// clang-format off
EM_JS(void, zv_js_message, (const char* caption, int caption_size, const char* text,
                             int text_size), {
  Module.zorvikMessage(Module.zorvikBytes(caption, caption_size),
                       Module.zorvikBytes(text, text_size));
});
EM_JS(void, zv_js_console, (const char* text, int size), {
  Module.zorvikConsole(Module.zorvikBytes(text, size));
});
// Returns a malloc'ed text with its size in the first four bytes, or 0 when nothing is stored.
EM_JS(char*, zv_js_read_setting, (const char* key, int key_size), {
  const value = Module.zorvikSettingRead(Module.zorvikBytes(key, key_size));
  if (value === null || value === undefined) return 0;
  const ptr = _malloc(4 + value.length);
  HEAP32[ptr >> 2] = value.length;
  for (let i = 0; i < value.length; i++) HEAPU8[ptr + 4 + i] = value.charCodeAt(i) & 255;
  return ptr;
});
EM_JS(void, zv_js_write_setting, (const char* key, int key_size, const char* value,
                                  int value_size), {
  Module.zorvikSettingWrite(Module.zorvikBytes(key, key_size),
                            Module.zorvikBytes(value, value_size));
});
// clang-format on

namespace shell {
namespace {

constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 320;

class WebFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override {
    zv_js_message(caption.data(), static_cast<int>(caption.size()), text.data(),
                  static_cast<int>(text.size()));
  }
  void Console(std::string_view text) override {
    zv_js_console(text.data(), static_cast<int>(text.size()));
  }
  std::optional<std::string> ReadSetting(std::string_view key, std::string_view name) override {
    const std::string folded = Folded(key, name);
    char* stored = zv_js_read_setting(folded.data(), static_cast<int>(folded.size()));
    if (!stored) return std::nullopt;
    int32_t size = 0;
    std::memcpy(&size, stored, sizeof size);
    std::string value(stored + 4, static_cast<size_t>(size));
    std::free(stored);
    return value;
  }
  void WriteSetting(std::string_view key, std::string_view name, std::string_view value) override {
    const std::string folded = Folded(key, name);
    zv_js_write_setting(folded.data(), static_cast<int>(folded.size()), value.data(),
                        static_cast<int>(value.size()));
  }

 private:
  // The key path and value name as one storage key: folded to lower case (Windows-1252) like
  // the desktop's store, so "HighScore" and "HIGHSCORE" are one setting.
  static std::string Folded(std::string_view key, std::string_view name) {
    return res::FoldCp1252(key) + '\n' + res::FoldCp1252(name);
  }
};

// The one run of the page. The page holds a single machine; a new zv_start replaces it.
struct Player {
  WebFrontend frontend;
  std::unique_ptr<zorvik::Machine> machine;
  std::vector<zorvik::ScriptEvent> script;
  std::vector<uint8_t> rgba = std::vector<uint8_t>(kWidth * kHeight * 4, 0);
};

Player& ThePlayer() {
  // The web frontend is the shell: the page has one player for its whole life.
  static Player* const player = new Player();
  return *player;
}

// The machine of the run; the calls below other than zv_start do nothing before there is one.
zorvik::Machine* TheMachine() {
  return ThePlayer().machine.get();
}

}  // namespace
}  // namespace shell

using shell::TheMachine;
using shell::ThePlayer;

extern "C" {

// An input script (docs/input-scripts.md) to play from the start of the next run; 0 with the
// reason on the console when it does not parse.
EMSCRIPTEN_KEEPALIVE int zv_set_script(const char* text) {
  std::string error;
  auto events = zorvik::ParseInputScript(text, &error);
  if (!events) {
    std::fprintf(stderr, "input script:%s\n", error.c_str());
    return 0;
  }
  ThePlayer().script = std::move(*events);
  return 1;
}

// Starts the image at path (a file of the in-memory file system, the game's files beside it).
// A live page (live 1) starts the program's clock at a new value each time, a test page at 0;
// a script's recorded clock start wins over both.
EMSCRIPTEN_KEEPALIVE int zv_start(const char* path, int live) {
  auto& player = ThePlayer();
  player.machine.reset();
  const uint32_t clock_start =
      zorvik::ScriptClockStart(player.script).value_or(live != 0 ? shell::LiveClockStart() : 0);
  player.machine = std::make_unique<zorvik::Machine>(
      player.frontend,
      zorvik::MachineOptions{.format = gfx::PixelFormat::Rgb565, .clock_start = clock_start});
  player.machine->PlayScript(std::move(player.script));
  player.script.clear();
  return player.machine->StartFile(path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int zv_run_frame() {
  zorvik::Machine* machine = TheMachine();
  if (!machine || machine->Ended()) return static_cast<int>(zorvik::Step::kEnded);
  return static_cast<int>(machine->RunFrame());
}

// Ends a run that has not ended (the page was closed, or a test is done with it).
EMSCRIPTEN_KEEPALIVE void zv_stop() {
  if (zorvik::Machine* machine = TheMachine(); machine && !machine->Ended()) machine->Stop();
}

// The frame last shown as RGBA bytes, the top row first, ready for the canvas.
EMSCRIPTEN_KEEPALIVE const uint8_t* zv_frame_rgba() {
  auto& player = ThePlayer();
  if (!player.machine) return player.rgba.data();
  const std::vector<uint8_t> rgb =
      gfx::CaptureFrameRgb(player.machine->Format(), player.machine->Frame());
  for (size_t i = 0, j = 0; i + 2 < rgb.size(); i += 3, j += 4) {
    player.rgba[j] = rgb[i];
    player.rgba[j + 1] = rgb[i + 1];
    player.rgba[j + 2] = rgb[i + 2];
    player.rgba[j + 3] = 255;
  }
  return player.rgba.data();
}

// Writes the frame last shown as a PNG file (of the in-memory file system), as
// `zorvik run --screenshot` does; 0 when it cannot.
EMSCRIPTEN_KEEPALIVE int zv_write_png(const char* path) {
  return TheMachine() && TheMachine()->WriteFramePng(path) ? 1 : 0;
}

// The code of a control ("up", "a", "start"...), or 0.
EMSCRIPTEN_KEEPALIVE int zv_key_code(const char* control) {
  return zorvik::ControlKeyCode(control);
}

EMSCRIPTEN_KEEPALIVE void zv_key(int key_code, int down) {
  zorvik::Machine* machine = TheMachine();
  if (!machine) return;
  if (down) {
    machine->PressKey(static_cast<uint16_t>(key_code));
  } else {
    machine->ReleaseKey(static_cast<uint16_t>(key_code));
  }
}

// kind: 0 down, 1 up, 2 move (zorvik::StylusKind); x, y frame pixels from the top-left corner.
EMSCRIPTEN_KEEPALIVE void zv_stylus(int kind, int x, int y) {
  if (kind < 0 || kind > 2 || !TheMachine()) return;
  TheMachine()->Stylus(static_cast<zorvik::StylusKind>(kind), static_cast<uint32_t>(x),
                       static_cast<uint32_t>(y));
}

EMSCRIPTEN_KEEPALIVE void zv_focus(int focused) {
  if (zorvik::Machine* machine = TheMachine()) machine->SetFocus(focused != 0);
}

EMSCRIPTEN_KEEPALIVE double zv_now() {
  return TheMachine() ? static_cast<double>(TheMachine()->Now()) : 0;
}

EMSCRIPTEN_KEEPALIVE int zv_frames() {
  return TheMachine() ? static_cast<int>(TheMachine()->FramesPresented()) : 0;
}

// Before a run, none has ended (and the status is 0).
EMSCRIPTEN_KEEPALIVE int zv_ended() {
  return TheMachine() && TheMachine()->Ended() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int zv_exit_status() {
  return TheMachine() ? TheMachine()->ExitStatus() : 0;
}

}  // extern "C"

int main() {
  return 0;
}
