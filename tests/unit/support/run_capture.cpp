// In-process program runs for tests.
#include "support/run_capture.h"

namespace testing_support {

// Runs an image frame by frame until it ends; the other overloads lead here. After a failed Start
// no frame runs, but the hook and the exit status are still used.
RunOutput RunBytes(const std::vector<uint8_t>& image, const RunSetup& setup) {
  CapturingFrontend frontend;
  zorvik::Machine machine(frontend, {.format = setup.format, .game_folder = setup.game_folder});
  if (machine.Start(image)) {
    while (machine.RunFrame() != zorvik::Step::kEnded) {
    }
  }
  if (setup.after) setup.after(machine);
  // The second field takes the message boxes, not the frontend's own err text.
  return {frontend.out, frontend.lines, machine.ExitStatus()};
}

RunOutput RunBytes(const std::vector<uint8_t>& image, const std::filesystem::path& game_folder) {
  return RunBytes(image, RunSetup{.game_folder = game_folder});
}

RunOutput RunImage(const tools::ImageDef& image) {
  return RunBytes(tools::WriteImage(image));
}

}  // namespace testing_support
