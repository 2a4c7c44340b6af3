// What the window shows over the program's frame: a message for about a second ("State 3
// saved", "GIF saved: NAME"), with a small picture when it has one (a state slot's thumbnail);
// frames per second and speed while the overlay is on; "PAUSED" and "REC" marks; and, while it
// is on, the console: the last lines the program printed. Each is drawn in
// the built-in font, white on a darkened box, so it reads on any background. The overlay draws into
// a copy: the machine's frame, screenshots and GIFs never see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pixel_format.h"

namespace shell {

// A small picture in the frame's display format, rows bottom-up like the frame.
struct Thumbnail {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height pixels
};

class Overlay {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a message stays, in wall time.
  static constexpr std::chrono::milliseconds kMessageTime{1000};

  explicit Overlay(gfx::PixelFormat format) : format_(format) {}

  // Shows the message (wrapped to the frame's width, three lines at most) from now on, in place
  // of the one before. A picture of the wrong size for its pixels, or larger than the frame,
  // is left out.
  void ShowMessage(std::string text, Clock::time_point now, Thumbnail picture = {});
  // The frames per second and speed line.
  void SetStatsShown(bool shown) { stats_shown_ = shown; }
  bool StatsShown() const { return stats_shown_; }
  void SetRate(double frames_per_second, double speed_percent);
  void SetPaused(bool paused) { paused_ = paused; }
  // A "REC" mark while a GIF recording runs.
  void SetRecording(bool recording) { recording_ = recording; }

  // The console keeps the last kConsoleLines lines of what the program printed (Windows-1252
  // text as it comes, in pieces; a line longer than the frame is wide goes on in the next),
  // whether it is shown or not.
  static constexpr size_t kConsoleLines = 16;
  void AddConsoleText(std::string_view text);
  void SetConsoleShown(bool shown);
  bool ConsoleShown() const { return console_shown_; }
  // True once after text came while the console was shown: the frame should be drawn again.
  bool TakeConsoleChange();

  // Whether anything is drawn over a frame at this time.
  bool Visible(Clock::time_point now) const;
  // The frame (240 x 320 pixels in the display format, rows bottom-up) with the overlay over it,
  // in a buffer of the overlay's that the next call reuses. The frame is only read.
  const std::vector<uint8_t>& Compose(const uint8_t* frame, Clock::time_point now);

 private:
  gfx::PixelFormat format_;
  std::vector<uint8_t> composed_;
  std::vector<std::string> message_lines_;
  Thumbnail picture_;
  Clock::time_point message_end_{};
  bool stats_shown_ = false;
  std::string stats_;
  bool paused_ = false;
  bool recording_ = false;
  std::deque<std::string> console_;  // whole lines, the oldest first
  std::string console_line_;         // the line being printed, not ended yet
  bool console_shown_ = false;
  bool console_changed_ = false;
};

// Frames per second and speed (the program's clock against the wall clock, in %), measured over
// about half a second.
class RateMeter {
 public:
  using Clock = std::chrono::steady_clock;
  // Called as often as the frontend likes with the frames it has shown so far and the program's
  // clock; true when a new measurement is ready.
  bool Update(uint64_t frames_shown, uint64_t machine_ms, Clock::time_point now);
  double FramesPerSecond() const { return fps_; }
  double SpeedPercent() const { return speed_; }

 private:
  bool started_ = false;
  Clock::time_point wall_start_{};
  uint64_t machine_start_ = 0;
  uint64_t frames_start_ = 0;
  double fps_ = 0;
  double speed_ = 0;
};

}  // namespace shell
