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
  const auto due = origin_ + milliseconds(machine_.Now() - machine_origin_);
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

}  // namespace shell
