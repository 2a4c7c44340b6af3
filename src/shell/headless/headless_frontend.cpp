// The headless frontend's loop.
#include "shell/headless/headless_frontend.h"

#include <thread>

namespace shell {
namespace {

class HeadlessFrontend final : public FrontendSettings {
 public:
  using FrontendSettings::FrontendSettings;

  void ShowMessage(std::string_view caption, std::string_view text) override {
    std::fflush(stdout);
    std::string line = "[" + std::string(caption) + "] " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

int RunHeadless(const RunOptions& options) {
  HeadlessFrontend frontend(options.settings_path);
  zorvik::Machine machine(frontend, {.format = options.format, .reports = options.reports});
  RecordingFile recording;
  if (!recording.Start(options, machine)) return 2;
  GifCapture gif(options.format, false);
  StartGifFile(gif, options);
  if (StartRun(machine, options)) {
    RealTimePacer pacer(machine);
    while (!machine.Ended()) {
      const zorvik::Step step = machine.RunFrame();
      if (step == zorvik::Step::kFrame && gif.Recording()) {
        gif.AddFrame(machine.Frame(), machine.Now());
        ReportGifError(gif);
      }
      if (step == zorvik::Step::kFrame && options.frame_limit != 0 &&
          machine.FramesPresented() >= options.frame_limit) {
        machine.Stop();
        break;
      }
      if (!options.real_time) continue;
      if (step == zorvik::Step::kBusy) {
        pacer.StartOver();
      } else {
        std::this_thread::sleep_for(pacer.Remaining());
      }
    }
  }
  FinishGifFile(gif, machine.Now());
  WriteExitScreenshot(machine, options);
  return machine.ExitStatus();
}

}  // namespace shell
