// The desktop session: one run as the window and headless frontends play it, with the options of
// a run and the settings store opened at first use. The session does the per-frame work once;
// each frontend polls its input, steps the session, presents what it shows and waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "shell/gif_capture.h"
#include "shell/player_controls.h"
#include "shell/settings_store.h"

namespace shell {

struct RunOptions {
  std::string image_path;     // a file, or a folder with main.zvb
  std::string settings_path;  // the settings database
  gfx::PixelFormat format = gfx::PixelFormat::Rgb565;
  uint32_t frame_limit = 0;  // end with status 0 after this many presented frames; 0: never
  std::string screenshot;    // the last frame shown goes here at the end; empty: nowhere
  zorvik::RunReports reports;
  std::vector<zorvik::ScriptEvent> script;  // played from the start
  std::string record_path;                  // every input event goes here; empty: nowhere
  bool real_time = false;                   // headless: keep to the wall clock
  std::string load_state;                   // the run starts from this state file
  std::string save_state;                   // the state goes here once save_at_frame frames ...
  uint32_t save_at_frame = 0;               // ... have been presented
  std::vector<ControlEvent> controls;       // headless: player actions by frame
  double ff_ratio = 0;                      // fast-forward speed; 0: as fast as can be
  std::string gif_path;      // every frame presented is recorded here as a GIF; empty: nowhere
  uint32_t clock_start = 0;  // where the program's clock starts (see MachineOptions)
};

// The settings store behind a frontend: opened at first use; when it cannot be, the user is told
// once and the program's settings are not kept.
class FrontendSettings : public zorvik::Frontend {
 public:
  explicit FrontendSettings(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> ReadSetting(std::string_view key, std::string_view name) override;
  void WriteSetting(std::string_view key, std::string_view name, std::string_view value) override;

 protected:
  ~FrontendSettings() = default;

 private:
  SettingsStore* Store();

  std::string path_;
  std::unique_ptr<SettingsStore> store_;
  bool failed_ = false;
};

// A recording file, written as events come; a header line first.
class RecordingFile {
 public:
  // Records the machine's input into the options' record path, if there is one; false, with the
  // reason on standard error, when the file cannot be created.
  bool Start(const RunOptions& options, zorvik::Machine& machine);
  ~RecordingFile();

 private:
  FILE* file_ = nullptr;
};

// Waits between steps until the wall clock has caught up with the machine's clock. A machine
// that fell behind (a slow frame, a message box) is not hurried to catch up: the pacer starts
// over from where it is.
class RealTimePacer {
 public:
  explicit RealTimePacer(const zorvik::Machine& machine);
  // How long to wait before the next step (zero when it is due).
  std::chrono::milliseconds Remaining();
  // After a step that computed without waiting: its time is not made up for.
  void StartOver();
  // Keeps to this many times real time (fast-forward); 1 is real time.
  void SetSpeed(double speed) { speed_ = speed > 0 ? speed : 1.0; }

 private:
  const zorvik::Machine& machine_;
  std::chrono::steady_clock::time_point origin_;
  uint64_t machine_origin_;
  double speed_ = 1.0;
};

// How a frontend plays a session: what differs between the window and a headless run.
struct SessionOptions {
  bool rewind = true;     // a rewind point after every frame shown
  bool real_time = true;  // steps keep to the wall clock
  bool gif_ring = false;  // the last seconds kept for the GIF key
};

// One run as a desktop frontend plays it: the machine, the player's controls, the recording of
// its input, GIF capture and pacing, and the work that follows every step. A frontend's loop is
// then poll, step, present, wait:
//
//   Session session(frontend, options, {.real_time = true});
//   if (!session.Start()) return 2;
//   while (session.Playing()) {
//     ...events: session.Machine().PressKey(...), show(session.Act(action, down))...
//     if (session.Step() == zorvik::Step::kFrame) ...show session.Machine().Frame()...
//     ...wait up to session.TimeToStep(), for events...
//   }
//   return session.Finish();
//
// What the session says about files goes to standard error, as "zorvik: ..." lines. What a
// player action comes to is returned as a Notice for the frontend to show; notices that come of
// themselves while playing (a held rewind, a GIF recording that stopped) go to the show_notice
// callback, which a headless run need not give: its terminal has had the reason already.
class Session {
 public:
  using ShowNotice = std::function<void(Notice)>;
  Session(zorvik::Frontend& frontend, const RunOptions& options, SessionOptions how,
          ShowNotice show_notice = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the recording and GIF files, starts the image and loads the state asked for. False,
  // with the reason on standard error, when a file the player named cannot be used: the run
  // ends with status 2 there. An image that ends the run at once still starts (Playing is false).
  bool Start();
  // The run is on: started, not ended, not stopped.
  bool Playing() const { return started_ && !machine_.Ended(); }

  // One turn of the step: nothing while paused or before the wall clock calls for it; while a
  // rewind is held, one frame back; else a step of the machine and what follows a frame shown:
  // its rewind point, the state saved at its frame, the GIF, the end at the frame limit.
  // The machine's answer, or nothing when it was not stepped.
  std::optional<zorvik::Step> Step();
  // How long until a step is due: zero when Step would take one now; one frame interval while
  // paused or rewinding.
  std::chrono::milliseconds TimeToStep();

  // A player's key for an action went down (down) or, for a held action, up again. Actions on
  // the window alone (full screen, the overlay...) are the frontend's: nothing comes of them here.
  Notice Act(PlayerAction action, bool down = true);
  // A line of a controls file, taken now. A slot or file that cannot be saved or loaded fails
  // the run (status 1) when it ends.
  Notice Take(const ControlEvent& event);

  // Whether a step can come without the player: the run is not paused, or a frame advance was
  // asked for.
  bool MayStep() const { return player_ && player_->MayStep(); }
  bool Paused() const { return player_ && player_->Paused(); }
  // Loads and rewinds so far: the frame and the clock jumped.
  uint64_t Jumps() const { return player_ ? player_->Jumps() : 0; }
  bool GifRecording() const { return gif_.Recording(); }

  zorvik::Machine& Machine() { return machine_; }
  const zorvik::Machine& Machine() const { return machine_; }

  // The end of the run: the GIF file finished and the screenshot asked for written. The exit
  // status: the program's, or 1 when it was 0 but a state the run was to save or load could not
  // be.
  int Finish();

 private:
  void AfterFrame();
  void RewindStep();
  Notice SaveGif(Action action);
  void StartGifFile();

  const RunOptions& options_;
  SessionOptions how_;
  ShowNotice show_notice_;
  zorvik::Machine machine_;
  RecordingFile recording_;
  GifCapture gif_;
  std::optional<PlayerControls> player_;
  RealTimePacer pacer_;
  bool started_ = false;
  bool recording_jump_told_ = false;
  bool rewinding_ = false;     // the rewind key is held
  bool fast_forward_ = false;  // the fast-forward key is held
  bool failed_ = false;        // a state that the options or controls named was not saved or loaded
  // When "Rewinding" was last said; max() once the buffer ran out.
  std::chrono::steady_clock::time_point rewind_told_{};
};

}  // namespace shell
