// The headless frontend's loop: the controls due, a step, a word when the program has shown
// nothing for long, and a wait when real time is asked for.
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

// The notices of a headless run are lines on standard error.
void Tell(const Notice& notice) {
  if (notice.text.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "zorvik: %s\n", notice.text.c_str());
}

// A run without --frames that shows nothing for a long stretch of its clock may look hung: it is
// told once that it goes on, and how to end it.
class QuietNotice {
 public:
  QuietNotice(const zorvik::Machine& machine, const RunOptions& options)
      : last_frame_ms_(machine.Now()), told_(options.frame_limit != 0) {}
  void After(zorvik::Step step, const zorvik::Machine& machine) {
    if (step == zorvik::Step::kFrame) last_frame_ms_ = machine.Now();
    if (told_ || machine.Now() - last_frame_ms_ < kQuietMs) return;
    told_ = true;
    Tell(
        {"no frame for 10 s of the game's clock; the run goes on until the program ends "
         "(--frames N ends it after N frames; Ctrl+C stops it)"});
  }

 private:
  static constexpr uint64_t kQuietMs = 10000;
  uint64_t last_frame_ms_;
  bool told_;
};

}  // namespace

int RunHeadless(const RunOptions& options) {
  HeadlessFrontend frontend(options.settings_path);
  // Rewind points cost a little each frame: only kept when a rewind can come.
  const bool rewinds =
      std::any_of(options.controls.begin(), options.controls.end(),
                  [](const auto& e) { return e.action == ControlEvent::Action::kRewind; });
  Session session(frontend, options, {.rewind = rewinds, .real_time = options.real_time});
  if (!session.Start()) return 2;
  const zorvik::Machine& machine = session.Machine();
  QuietNotice quiet(machine, options);
  const std::vector<ControlEvent>& controls = options.controls;
  size_t next = 0;
  while (session.Playing()) {
    // The controls due at this frame; while paused, the next at once, since nothing else would
    // resume the run.
    while (next < controls.size() && controls[next].frame <= machine.FramesPresented())
      Tell(session.Take(controls[next++]));
    if (!session.MayStep()) {
      if (next == controls.size()) {
        Tell({"paused with no action left to resume the run: it ends here"});
        session.Machine().Stop();
        break;
      }
      Tell(session.Take(controls[next++]));
      continue;
    }
    if (const auto step = session.Step()) quiet.After(*step, machine);
    if (options.real_time) std::this_thread::sleep_for(session.TimeToStep());
  }
  return session.Finish();
}

}  // namespace shell
