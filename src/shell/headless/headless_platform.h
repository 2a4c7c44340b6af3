// The headless platform: no window. Message boxes are stderr lines answered at once, the clock
// is virtual unless real time is asked for, and frames are kept in memory (for the screenshot
// at the end); the main loop wakes only for the frames the worker presents.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/clock.h"
#include "shell/headless/headless_host.h"
#include "shell/paint_handoff.h"
#include "shell/platform.h"

namespace shell {

enum class ClockKind { kVirtual, kReal };

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform(ScreenFormat screen, ClockKind clock);

  void ShowMessage(std::string_view caption, std::string_view text) override;
  Clock& GetClock() override { return *clock_; }
  bool CreateWindow(const std::string& title, std::string* error) override;
  ScreenFormat QueryScreen() override { return screen_; }
  void ShowFrame(const void* frame, uint32_t first_row, uint32_t row_count) override;
  const void* LastShownFrame() override;
  bool GetMessage(WindowMessage& message) override;
  void DefaultWindowProc(const WindowMessage& message) override;
  void PostQuit() override;
  void Close() override {}

 private:
  void Keep(const void* frame);

  ScreenFormat screen_;
  std::unique_ptr<Clock> clock_;
  HeadlessHost boxes_;
  std::thread::id window_thread_;
  PaintHandoff handoff_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int paints_waiting_ = 0;
  bool quit_ = false;
  bool painted_ = false;  // main thread only
  std::vector<uint8_t> shown_;
};

}  // namespace shell
