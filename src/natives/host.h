// The services that native classes reach the platform through. The shell gives one
// implementation per backend (a window, or headless for tests and automation).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace natives {

class Host {
 public:
  virtual ~Host() = default;
  // A modal message box with an OK button; returns when the user has closed it. The texts are
  // 8-bit Windows-1252 ("ANSI"). Called without the VM lock held.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;

  // The device behind the system class. A host without one (a test run in memory) reports no
  // input, no time and no settings, and presents nothing.
  virtual void BeginFrame() {}
  // Returns once the frame is on screen. Called without the VM lock held.
  virtual void PresentFrame() {}
  virtual uint32_t KeyFlags() { return 0; }
  virtual int32_t PenX() { return 0; }
  virtual int32_t PenY() { return 0; }
  virtual uint8_t PenDown() { return 0; }
  // Milliseconds since start-up, and the frames presented in the last second.
  virtual uint32_t ElapsedMs() { return 0; }
  virtual uint32_t FramesPerSecond() { return 0; }
  // Persistent strings in the per-user settings store, Windows-1252 texts. Nothing when the
  // value is missing or cannot be read; a failed write is lost.
  virtual std::optional<std::string> ReadSetting(std::string_view /*key*/,
                                                 std::string_view /*name*/) {
    return std::nullopt;
  }
  virtual void WriteSetting(std::string_view /*key*/, std::string_view /*name*/,
                            std::string_view /*value*/) {}

  // The run's own reports for the end of the run (the heap census, the statistics), set by the
  // runner. A host that ends the run itself (a frame limit) calls ReportRunEnd first; the
  // runner calls it when the program ends. The reports are printed once, whoever asks first.
  void SetRunEndReport(std::function<void()> report) {
    std::lock_guard lock(report_mutex_);
    run_end_report_ = std::move(report);
  }
  void ReportRunEnd() {
    std::function<void()> report;
    {
      std::lock_guard lock(report_mutex_);
      report.swap(run_end_report_);
    }
    if (report) report();
  }

  // The folder that holds the program image. The hosted program's resource and BMP files are
  // looked up in it and may not leave it; empty means the working directory.
  const std::filesystem::path& GameFolder() const { return game_folder_; }
  void SetGameFolder(std::filesystem::path folder) { game_folder_ = std::move(folder); }

 private:
  std::filesystem::path game_folder_;
  std::mutex report_mutex_;
  std::function<void()> run_end_report_;
};

}  // namespace natives
