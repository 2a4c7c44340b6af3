// The desktop session: settings, recording, pacing, player actions and the per-frame work.
#include "shell/run_session.h"

#include <utility>

namespace shell {
namespace {

// A line for the player on the terminal, after what the program printed so far.
void Say(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "zorvik: %s\n", text.c_str());
}

}  // namespace

// Either outcome of the first open is final: store_ is kept, or failed_ stops any further attempt,
// so a failed open is neither retried nor reported again and callers get null from then on.
SettingsStore* FrontendSettings::Store() {
  if (!store_ && !failed_) {
    std::string error;
    store_ = SettingsStore::Open(path_, &error);
    if (!store_) {
      // The program is not told; the user learns why its settings are not kept.
      std::fprintf(stderr, "zorvik: settings are not kept: %s\n", error.c_str());
      failed_ = true;
    }
  }
  return store_.get();
}

std::optional<std::string> FrontendSettings::ReadSetting(std::string_view key,
                                                         std::string_view name) {
  SettingsStore* store = Store();
  return store ? store->Read(key, name) : std::nullopt;
}

void FrontendSettings::WriteSetting(std::string_view key, std::string_view name,
                                    std::string_view value) {
  if (SettingsStore* store = Store()) store->Write(key, name, value);
}

// The file begins with the header and the clock's start; input lines follow as the machine reports
// them. Session::Start calls this before it plays the script or starts the image, so that
// recording is in place by then.
bool RecordingFile::Start(const RunOptions& options, zorvik::Machine& machine) {
  if (options.record_path.empty()) return true;
  file_ = std::fopen(options.record_path.c_str(), "w");
  if (!file_) {
    std::fprintf(stderr, "zorvik: %s: cannot be written\n", options.record_path.c_str());
    return false;
  }
  std::fputs(zorvik::kScriptHeader, file_);
  // A replay starts the clock where this run's started.
  const std::string start = zorvik::FormatScriptEvent(
      {.kind = zorvik::ScriptEvent::Kind::kClockStart, .value = options.clock_start});
  std::fprintf(file_, "%s\n", start.c_str());
  std::fflush(file_);
  machine.RecordTo([file = file_](const std::string& line) {
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    // Flushed line by line, so that the events so far are in the file even if the process ends
    // without running the destructor.
    std::fflush(file);
  });
  return true;
}

RecordingFile::~RecordingFile() {
  if (file_) std::fclose(file_);
}

RealTimePacer::RealTimePacer(const zorvik::Machine& machine)
    : machine_(machine),
      origin_(std::chrono::steady_clock::now()),
      machine_origin_(machine.Now()) {}

std::chrono::milliseconds RealTimePacer::Remaining() {
  using std::chrono::milliseconds;
  // Tested before the subtraction below, which is unsigned and would wrap to an enormous wait.
  if (machine_.Now() < machine_origin_) {
    // The machine's clock went back (a state loaded): from here on.
    StartOver();
    return milliseconds(0);
  }
  // The wall-clock moment at which the machine's elapsed time is used up at the current speed: 40
  // ms of machine time at speed 2 are due 20 ms after origin_. SetSpeed turns anything not above
  // zero into 1, so the divisor is never zero.
  const auto due =
      origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double, std::milli>(
                        static_cast<double>(machine_.Now() - machine_origin_) / speed_));
  const auto now = std::chrono::steady_clock::now();
  // A step up to 100 ms late keeps the origins, so the following steps come sooner until the delay
  // is made up: 30 ms late is caught up, 150 ms late is dropped.
  if (now >= due) {
    // More than a few frames behind: start over from here rather than rush.
    if (now - due > milliseconds(100)) StartOver();
    return milliseconds(0);
  }
  // Rounded up, because zero means that the step is due: 0.4 ms left gives 1 ms, not a step taken
  // early.
  return std::chrono::ceil<milliseconds>(due - now);
}

// The two origins are a pair that ties machine time to wall time, so they are moved together;
// moving one alone would shift every later due time.
void RealTimePacer::StartOver() {
  origin_ = std::chrono::steady_clock::now();
  machine_origin_ = machine_.Now();
}

// options_ is a reference, so the caller's options must outlive the session. pacer_ reads machine_
// in its constructor and therefore has to stay declared after it in the class.
Session::Session(zorvik::Frontend& frontend, const RunOptions& options, SessionOptions how,
                 ShowNotice show_notice)
    : options_(options),
      how_(how),
      show_notice_(std::move(show_notice)),
      machine_(frontend, {.format = options.format,
                          .reports = options.reports,
                          .clock_start = options.clock_start}),
      gif_(options.format, how.gif_ring),
      pacer_(machine_) {}

bool Session::Start() {
  if (!recording_.Start(options_, machine_)) return false;
  StartGifFile();
  machine_.PlayScript(options_.script);
  // Here started_ stays false and player_ empty, so Playing is false and Act and Take do nothing;
  // the caller goes straight on to Finish for the status.
  if (!machine_.StartFile(options_.image_path)) return true;
  player_.emplace(machine_, PlayerOptions{.rewind = how_.rewind});
  if (!options_.load_state.empty()) {
    std::string error;
    if (!player_->LoadFile(options_.load_state, &error)) {
      Say(options_.load_state + ": " + error);
      return false;
    }
  }
  started_ = true;
  // Starting the image and loading a state take time and may move the machine's clock, so pacing
  // counts from here and not from construction.
  pacer_.StartOver();
  return true;
}

std::optional<zorvik::Step> Session::Step() {
  if (!Playing()) return std::nullopt;
  if (!recording_jump_told_ && !options_.record_path.empty() && Jumps() != 0) {
    recording_jump_told_ = true;
    Say("a state was loaded or the run rewound: " + options_.record_path +
        " no longer replays this session exactly");
  }
  // Has to come before the TimeToStep test: that answers a whole frame interval while rewinding,
  // so no frame would ever be taken back.
  if (rewinding_) {
    RewindStep();
    return std::nullopt;
  }
  // This holds back a paused run too, since TimeToStep is not zero while MayStep is false.
  if (TimeToStep().count() > 0) return std::nullopt;
  const zorvik::Step step = machine_.RunFrame();
  player_->AfterStep(step);
  if (step == zorvik::Step::kFrame) AfterFrame();
  // A step that computed without waiting: its time is not made up for.
  if (step == zorvik::Step::kBusy) pacer_.StartOver();
  return step;
}

std::chrono::milliseconds Session::TimeToStep() {
  using std::chrono::milliseconds;
  if (!Playing()) return milliseconds(0);
  // Comes before the fast-forward test, so that a paused run stays paused with the key held. The
  // interval is not a due time, only how long the frontend may wait before it looks again.
  if (rewinding_ || !MayStep()) return milliseconds(zorvik::Machine::kFrameIntervalMs);
  // Fast-forward without a set ratio: as fast as the computer allows.
  if (!how_.real_time || (fast_forward_ && options_.ff_ratio <= 0)) return milliseconds(0);
  return pacer_.Remaining();
}

void Session::AfterFrame() {
  // Equality, so that later frames do not write the state again: with save_at_frame 60 it is saved
  // after frame 60 and not after 61. A failed save lets the run go on and only changes the status
  // in Finish.
  if (!options_.save_state.empty() && machine_.FramesPresented() == options_.save_at_frame) {
    std::string error;
    if (!player_->SaveFile(options_.save_state, &error)) {
      Say(options_.save_state + ": " + error);
      failed_ = true;
    }
  }
  // Frames are stamped with the machine's clock, so fast-forward or a slow computer does not
  // change the times the GIF is given.
  gif_.AddFrame(machine_.Frame(), machine_.Now());
  if (const std::string error = gif_.TakeError(); !error.empty()) {
    Say(error);
    if (show_notice_) show_notice_({"GIF recording stopped: cannot write"});
  }
  // Last, so that the final frame has been saved and captured before the machine stops.
  if (options_.frame_limit != 0 && machine_.FramesPresented() >= options_.frame_limit)
    machine_.Stop();
}

// One frame back while the rewind key is held; the notice stays up while it lasts.
void Session::RewindStep() {
  const auto now = std::chrono::steady_clock::now();
  // rewind_told_ limits the notices: "Rewinding" is repeated at most every 500 ms, and max() marks
  // that the end of the buffer has been announced, so holding the key on says it once. Act resets
  // it at the next press.
  if (player_->RewindOneFrame()) {
    pacer_.StartOver();
    if (now - rewind_told_ > std::chrono::milliseconds(500)) {
      rewind_told_ = now;
      if (show_notice_) show_notice_({"Rewinding"});
    }
  } else if (rewind_told_ != std::chrono::steady_clock::time_point::max()) {
    rewind_told_ = std::chrono::steady_clock::time_point::max();
    if (show_notice_) show_notice_({"As far back as rewinding goes"});
  }
}

// Only kRewind and kFastForward look at down. The other actions run on each call, so passing on
// the release of the pause key would toggle the pause a second time.
Notice Session::Act(PlayerAction action, bool down) {
  if (!player_) return {};
  Notice notice;
  switch (action.action) {
    case Action::kLoadState:
      notice = player_->LoadSlot(action.slot);
      break;
    case Action::kSaveState:
      notice = player_->SaveSlot(action.slot);
      break;
    case Action::kRewind:
      rewinding_ = down;
      if (down) {
        rewind_told_ = {};
        notice.text = "Rewinding";
      }
      break;
    case Action::kPause:
      // The pause key resumes a paused run.
      player_->SetPaused(!player_->Paused());
      break;
    case Action::kResume:
      player_->SetPaused(false);
      break;
    case Action::kFrameAdvance:
      player_->AdvanceFrame();
      break;
    case Action::kFastForward:
      fast_forward_ = down;
      // With ff_ratio 0 the pacer falls back to speed 1, but TimeToStep then answers zero without
      // asking it.
      pacer_.SetSpeed(down ? options_.ff_ratio : 1.0);
      break;
    case Action::kGifLastSeconds:
    case Action::kGifRecord:
      notice = SaveGif(action.action);
      break;
    case Action::kOverlay:
    case Action::kConsole:
    case Action::kFullScreen:
    case Action::kScreenshot:
      // Returns at once, so the window's own actions do not restart the pacing.
      return {};  // the window's own
  }
  // An action may take a while (a file written, a GIF encoded) or move the clock (a load, the
  // speed): pacing starts over from here.
  pacer_.StartOver();
  return notice;
}

Notice Session::Take(const ControlEvent& event) {
  if (!player_) return {};
  Notice notice;
  const bool save = event.action == Action::kSaveState;
  // Slot 0 means that the line names a file in its argument; a numbered slot goes through Act like
  // a key.
  if ((save || event.action == Action::kLoadState) && event.slot == 0) {
    std::string error;
    const bool done = save ? player_->SaveFile(event.argument, &error)
                           : player_->LoadFile(event.argument, &error);
    if (!done) notice = {event.argument + ": " + error, {}, false};
  } else if (event.action == Action::kRewind) {
    // i counts the frames already taken back when the buffer runs out: asked for 5 with 3
    // available, the fourth call fails at i = 3 and the notice says 3.
    for (uint32_t i = 0; i < event.count; ++i) {
      if (!player_->RewindOneFrame()) {
        notice.text = "rewound " + std::to_string(i) + " frames, as far back as the buffer goes";
        break;
      }
    }
  } else if (event.action == Action::kPause) {
    // A line pauses; only the key toggles.
    player_->SetPaused(true);
  } else {
    notice = Act({event.action, event.slot});
  }
  // Once set, failed_ stays set. Act does not touch it, so a failed key press leaves the exit
  // status alone, while a controls line that fails, a GIF line included, makes it 1.
  failed_ |= !notice.done;
  pacer_.StartOver();
  return notice;
}

// The last seconds, or a recording started or stopped, into a new file in the current folder.
Notice Session::SaveGif(Action action) {
  // Each success returns from its own branch; whatever fails falls through to the shared message
  // at the end with its reason in error.
  std::string name, error;
  if (action == Action::kGifRecord && gif_.Recording()) {
    // Taken while the recording is still on, for the message after it has stopped.
    const std::string path = gif_.RecordingPath();
    if (gif_.StopRecording(machine_.Now(), &error)) return {"GIF saved: " + path};
  } else if (action == Action::kGifLastSeconds && gif_.RingFrames() == 0) {
    error = "no frames shown yet";
  } else if (FILE* file = CreateCaptureFile("", "gif", &name, &error)) {
    if (action == Action::kGifRecord && gif_.StartRecording(file, name, &error))
      return {"Recording GIF"};
    if (action == Action::kGifLastSeconds && gif_.SaveRing(file, name, machine_.Now(), &error))
      return {"GIF saved: " + name};
  }
  Say(error);
  return {"GIF not saved: " + error, {}, false};
}

void Session::StartGifFile() {
  if (options_.gif_path.empty()) return;
  FILE* file = std::fopen(options_.gif_path.c_str(), "wb");
  if (!file) {
    Say(options_.gif_path + ": cannot be written");
    return;
  }
  std::string error;
  if (!gif_.StartRecording(file, options_.gif_path, &error)) Say(error);
}

int Session::Finish() {
  if (const std::string error = gif_.TakeError(); !error.empty()) Say(error);
  std::string error;
  if (gif_.Recording() && !gif_.StopRecording(machine_.Now(), &error)) Say(error);
  if (!options_.screenshot.empty() && !machine_.WriteFramePng(options_.screenshot))
    Say("no screenshot written to " + options_.screenshot);
  const int status = machine_.ExitStatus();
  // A nonzero status of the program wins over failed_: 3 stays 3, and 0 becomes 1. GIF and
  // screenshot errors met in Finish are only printed.
  return failed_ && status == 0 ? 1 : status;
}

}  // namespace shell
