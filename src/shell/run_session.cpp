// Settings, recording, pacing and the end of a run, as both frontends use them.
#include "shell/run_session.h"

namespace shell {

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
  if (machine_.Now() < machine_origin_) {
    // The machine's clock went back (a state loaded): from here on.
    StartOver();
    return milliseconds(0);
  }
  const auto due =
      origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double, std::milli>(
                        static_cast<double>(machine_.Now() - machine_origin_) / speed_));
  const auto now = std::chrono::steady_clock::now();
  if (now >= due) {
    // More than a few frames behind: start over from here rather than rush.
    if (now - due > milliseconds(100)) StartOver();
    return milliseconds(0);
  }
  return std::chrono::ceil<milliseconds>(due - now);
}

void RealTimePacer::StartOver() {
  origin_ = std::chrono::steady_clock::now();
  machine_origin_ = machine_.Now();
}

zorvik::MachineOptions MachineOptionsFor(const RunOptions& options) {
  return {.format = options.format, .reports = options.reports, .clock_start = options.clock_start};
}

bool StartRun(zorvik::Machine& machine, const RunOptions& options) {
  machine.PlayScript(options.script);
  return machine.StartFile(options.image_path);
}

bool LoadStartState(PlayerControls& player, const RunOptions& options) {
  if (options.load_state.empty()) return true;
  std::string error;
  if (player.LoadFile(options.load_state, &error)) return true;
  std::fprintf(stderr, "zorvik: %s: %s\n", options.load_state.c_str(), error.c_str());
  return false;
}

void RecordingJumpNotice::Check(const RunOptions& options, const PlayerControls& player) {
  if (told_ || options.record_path.empty() || player.Jumps() == 0) return;
  told_ = true;
  std::fprintf(stderr,
               "zorvik: a state was loaded or the run rewound: %s no longer replays this session "
               "exactly\n",
               options.record_path.c_str());
}

void WriteExitScreenshot(const zorvik::Machine& machine, const RunOptions& options) {
  if (options.screenshot.empty()) return;
  if (!machine.WriteFramePng(options.screenshot)) {
    std::fprintf(stderr, "zorvik: no screenshot written to %s\n", options.screenshot.c_str());
  }
}

bool StartGifFile(GifCapture& capture, const RunOptions& options) {
  if (options.gif_path.empty()) return true;
  std::string error;
  FILE* file = std::fopen(options.gif_path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "zorvik: %s: cannot be written\n", options.gif_path.c_str());
    return false;
  }
  if (!capture.StartRecording(file, options.gif_path, &error)) {
    std::fprintf(stderr, "zorvik: %s\n", error.c_str());
    return false;
  }
  return true;
}

void FinishGifFile(GifCapture& capture, uint64_t now_ms) {
  ReportGifError(capture);
  std::string error;
  if (capture.Recording() && !capture.StopRecording(now_ms, &error)) {
    std::fprintf(stderr, "zorvik: %s\n", error.c_str());
  }
}

void ReportGifError(GifCapture& capture) {
  const std::string error = capture.TakeError();
  if (!error.empty()) std::fprintf(stderr, "zorvik: %s\n", error.c_str());
}

}  // namespace shell
