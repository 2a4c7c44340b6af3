// The headless platform.
#include "shell/headless/headless_platform.h"

#include <cstring>

#include "graphics/screen.h"

namespace shell {

// Stands in for a window with a counter of waiting paints and a condition variable. The thread
// that calls CreateWindow becomes the window thread; a ShowFrame from another thread hands its
// frame over and wakes GetMessage, and DefaultWindowProc copies the frame on the resulting paint
// message. The worker is released only by the following GetMessage, so the loop must call it again
// after each paint.
HeadlessPlatform::HeadlessPlatform(ScreenFormat screen, ClockKind clock) : screen_(screen) {
  if (clock == ClockKind::kReal) {
    clock_ = std::make_unique<RealClock>();
  } else {
    clock_ = std::make_unique<VirtualClock>();
  }
}

void HeadlessPlatform::ShowMessage(std::string_view caption, std::string_view text) {
  boxes_.ShowMessage(caption, text);
}

bool HeadlessPlatform::CreateWindow(const std::string& /*title*/, std::string* /*error*/) {
  window_thread_ = std::this_thread::get_id();
  return true;
}

void HeadlessPlatform::Keep(const void* frame) {
  // Whole frames are kept, whatever rows were asked for: 240 x 320 at 16 bits is 153,600 bytes.
  const size_t size =
      size_t{gfx::kFramePixelCount} * static_cast<size_t>(screen_.bits_per_pixel / 8);
  shown_.resize(size);
  std::memcpy(shown_.data(), frame, size);
}

void HeadlessPlatform::ShowFrame(const void* frame, uint32_t first_row, uint32_t row_count) {
  // The window thread copies directly, since it cannot wait for a paint that it would have to
  // handle itself.
  if (std::this_thread::get_id() == window_thread_) {
    Keep(frame);
    return;
  }
  handoff_.HandOver({frame, first_row, row_count}, [this] {
    {
      std::lock_guard lock(mutex_);
      ++paints_waiting_;
    }
    wake_.notify_all();
  });
}

const void* HeadlessPlatform::LastShownFrame() {
  return shown_.empty() ? nullptr : shown_.data();
}

bool HeadlessPlatform::GetMessage(WindowMessage& message) {
  // The worker goes on only after the pacing step that followed its frame, so that it always
  // finds the clock and the keys of that step: the same run every time.
  if (painted_) {
    painted_ = false;
    handoff_.Done();
  }
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] { return quit_ || paints_waiting_ > 0; });
  // Quitting wins over paints still waiting.
  if (quit_) return false;
  --paints_waiting_;
  message = {WindowMessage::Kind::kPaint, 0};
  return true;
}

void HeadlessPlatform::DefaultWindowProc(const WindowMessage& message) {
  if (message.kind != WindowMessage::Kind::kPaint) return;
  Keep(handoff_.Pending().frame);
  painted_ = true;
}

void HeadlessPlatform::PostQuit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

}  // namespace shell
