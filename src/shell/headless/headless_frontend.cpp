// The headless frontend's loop.
#include "shell/headless/headless_frontend.h"

#include <algorithm>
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

void Tell(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "zorvik: %s\n", text.c_str());
}

// A slot number 1..9, or 0 for a file name.
int SlotOf(const std::string& argument) {
  return argument.size() == 1 && argument[0] >= '1' && argument[0] <= '9' ? argument[0] - '0' : 0;
}

// Takes one player action; false when it failed.
bool Take(PlayerControls& player, const ControlEvent& event) {
  using Action = ControlEvent::Action;
  std::string error;
  switch (event.action) {
    case Action::kSaveState:
    case Action::kLoadState: {
      const bool save = event.action == Action::kSaveState;
      if (const int slot = SlotOf(event.argument)) {
        const Notice notice = save ? player.SaveSlot(slot) : player.LoadSlot(slot);
        Tell(notice.text);
        return notice.text.find(save ? "saved" : "Loaded") != std::string::npos;
      }
      const bool done =
          save ? player.SaveFile(event.argument, &error) : player.LoadFile(event.argument, &error);
      if (!done) Tell(event.argument + ": " + error);
      return done;
    }
    case Action::kRewind:
      for (uint32_t i = 0; i < event.count; ++i) {
        if (!player.RewindOneFrame()) {
          Tell("rewound " + std::to_string(i) + " frames, as far back as the buffer goes");
          break;
        }
      }
      return true;
    case Action::kPause:
      player.SetPaused(true);
      return true;
    case Action::kAdvance:
      player.AdvanceFrame();
      return true;
    case Action::kResume:
      player.SetPaused(false);
      return true;
  }
  return true;
}

}  // namespace

int RunHeadless(const RunOptions& options) {
  HeadlessFrontend frontend(options.settings_path);
  zorvik::Machine machine(frontend, MachineOptionsFor(options));
  RecordingFile recording;
  if (!recording.Start(options, machine)) return 2;
  bool failed = false;
  GifCapture gif(options.format, false);
  StartGifFile(gif, options);
  if (StartRun(machine, options)) {
    // Rewind points cost a little each frame: only kept when a rewind can come.
    const bool rewinds =
        std::any_of(options.controls.begin(), options.controls.end(),
                    [](const auto& e) { return e.action == ControlEvent::Action::kRewind; });
    PlayerControls player(machine, {.rewind = rewinds});
    if (!LoadStartState(player, options)) return 2;
    RealTimePacer pacer(machine);
    RecordingJumpNotice jump_notice;
    // A run without --frames that shows nothing for a long stretch of its clock may look hung:
    // it is told once that it goes on, and how to end it.
    constexpr uint64_t kQuietMs = 10000;
    uint64_t last_frame_ms = machine.Now();
    bool quiet_told = options.frame_limit != 0;
    size_t next = 0;
    while (!machine.Ended()) {
      while (next < options.controls.size() &&
             options.controls[next].frame <= machine.FramesPresented()) {
        failed |= !Take(player, options.controls[next++]);
        pacer.StartOver();
      }
      if (!player.MayStep()) {
        // Paused: the next action is taken at once; with none left nothing would resume it.
        if (next == options.controls.size()) {
          Tell("paused with no action left to resume the run: it ends here");
          machine.Stop();
          break;
        }
        failed |= !Take(player, options.controls[next++]);
        continue;
      }
      jump_notice.Check(options, player);
      const zorvik::Step step = machine.RunFrame();
      player.AfterStep(step);
      if (step == zorvik::Step::kFrame) last_frame_ms = machine.Now();
      if (!quiet_told && machine.Now() - last_frame_ms >= kQuietMs) {
        quiet_told = true;
        Tell(
            "no frame for 10 s of the game's clock; the run goes on until the program ends "
            "(--frames N ends it after N frames; Ctrl+C stops it)");
      }
      if (step == zorvik::Step::kFrame && !options.save_state.empty() &&
          machine.FramesPresented() == options.save_at_frame) {
        std::string error;
        if (!player.SaveFile(options.save_state, &error)) {
          Tell(options.save_state + ": " + error);
          failed = true;
        }
      }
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
  // A state or slot that could not be written or loaded is a failure, whatever the program did.
  return failed && machine.ExitStatus() == 0 ? 1 : machine.ExitStatus();
}

}  // namespace shell
