// What the window and headless frontends share: the options of a run, the settings store opened
// at first use, the recording file, the pacing that keeps a machine in real time, and the end of
// a run (its screenshot), the GIF file asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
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

// The machine's options for a run: its display format, reports and clock start.
zorvik::MachineOptions MachineOptionsFor(const RunOptions& options);

// Starts the GIF recording that the options ask for; false, with the reason on standard error,
// when the file cannot be created (the run goes on without it).
bool StartGifFile(GifCapture& capture, const RunOptions& options);
// Ends it at the program's time now_ms; a failure is told on standard error.
void FinishGifFile(GifCapture& capture, uint64_t now_ms);
// Tells on standard error why a recording stopped, if it did.
void ReportGifError(GifCapture& capture);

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

// Builds the machine's options, plays the script and starts the run; false when it is already
// over (a missing or refused image).
bool StartRun(zorvik::Machine& machine, const RunOptions& options);
// The state file asked for, loaded into a started run; false, with the reason on standard error,
// when it cannot be.
bool LoadStartState(PlayerControls& player, const RunOptions& options);
// Once a run has jumped (a state loaded, a rewind) its recording no longer replays it: says so
// once on standard error.
class RecordingJumpNotice {
 public:
  void Check(const RunOptions& options, const PlayerControls& player);

 private:
  bool told_ = false;
};
// The end of a run: the screenshot asked for, from the frame last shown.
void WriteExitScreenshot(const zorvik::Machine& machine, const RunOptions& options);

}  // namespace shell
