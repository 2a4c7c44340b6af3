// Program images: loaded and run for a bounded time, headless. A run ends at a fatal error, when
// main returns, after a fixed number of safe points (every loop passes them), or after a few
// steps of the machine (frames, or frame intervals of a program that sleeps). The game folder
// holds a BMP file and a resource file, so programs that load pictures reach the loaders and the
// blitters.
#include "fuzz_target.h"
#include "machine/machine.h"

namespace {

constexpr uint64_t kSafePoints = 16;  // each after a few thousand counted instructions
constexpr int kSteps = 16;

class FuzzFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view) override {}
};

int FuzzImage(const uint8_t* data, size_t size) {
  FuzzFrontend frontend;
  zorvik::Machine machine(
      frontend, {.game_folder = ZORVIK_FUZZ_GAME_FOLDER, .safe_point_limit = kSafePoints});
  if (machine.Start(std::vector<uint8_t>(data, data + size))) {
    for (int step = 0; step < kSteps && machine.RunFrame() != zorvik::Step::kEnded; ++step) {
    }
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(image, FuzzImage)
