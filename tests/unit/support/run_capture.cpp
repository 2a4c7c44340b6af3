// In-process program runs for tests.
#include "support/run_capture.h"

#include <mutex>

#include "shell/run_image.h"
#include "vm/errors.h"

namespace testing_support {

void CapturingHost::ShowMessage(std::string_view caption, std::string_view text) {
  // VM threads show their boxes without the VM lock.
  std::lock_guard lock(mutex_);
  lines += "[" + std::string(caption) + "] " + std::string(text) + "\n";
}

RunOutput RunBytes(const std::vector<uint8_t>& image, const std::filesystem::path& game_folder) {
  static std::mutex one_run_at_a_time;
  std::lock_guard lock(one_run_at_a_time);
  RunOutput output;
  CapturingHost host;
  host.SetGameFolder(game_folder);
  vm::SetConsoleSink([&](std::string_view text) { output.out += text; });
  output.status = shell::RunImageBytes(image, host);
  vm::SetConsoleSink({});
  output.err = host.lines;
  return output;
}

RunOutput RunImage(const tools::ImageDef& image) {
  return RunBytes(tools::WriteImage(image));
}

}  // namespace testing_support
