// Runs a program image headless for 100 frames and writes the last frame as a PNG file:
//   embed GAME_FOLDER_OR_IMAGE OUT.png
// It links only the machine library (zorvik_machine), none of the zorvik executable's shell.
#include <cstdio>
#include <string_view>

#include "machine/machine.h"

// The frontend lends the machine its message boxes; here they go to standard error.
class Frontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                 text.data());
  }
};

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Frontend frontend;
  zorvik::Machine machine(frontend, {.format = gfx::PixelFormat::Rgb565});
  if (!machine.StartFile(argv[1])) return machine.ExitStatus();
  machine.PressKey(zorvik::ControlKeyCode("start"));  // keys are the player's, between frames
  while (machine.FramesPresented() < 100) {
    if (machine.RunFrame() == zorvik::Step::kEnded) break;
  }
  if (!machine.WriteFramePng(argv[2])) return 1;
  std::printf("%u frames, %llu ms of the game's clock\n", machine.FramesPresented(),
              static_cast<unsigned long long>(machine.Now()));
  return machine.Ended() ? machine.ExitStatus() : 0;
}
