// The hand-over of a frame from the drawing thread to the thread that owns the window: the
// drawing thread posts a paint request and waits until the owner has shown the frame, which is
// what holds hosted programs to the main loop's pace.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace shell {

struct PaintRequest {
  const void* frame = nullptr;
  uint32_t first_row = 0;
  uint32_t row_count = 0;
};

class PaintHandoff {
 public:
  // Drawing thread: post(request) must queue a paint message for the owner; returns once the
  // owner has called Done for it.
  template <typename Post>
  void HandOver(const PaintRequest& request, Post post) {
    std::unique_lock lock(mutex_);
    pending_ = request;
    const uint64_t ticket = ++posted_;
    lock.unlock();
    post();
    lock.lock();
    shown_cv_.wait(lock, [&] { return shown_ >= ticket; });
  }
  // Owner: the request of the paint message being handled.
  PaintRequest Pending() {
    std::lock_guard lock(mutex_);
    return pending_;
  }
  void Done() {
    {
      std::lock_guard lock(mutex_);
      shown_ = posted_;
    }
    shown_cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable shown_cv_;
  PaintRequest pending_;
  uint64_t posted_ = 0;
  uint64_t shown_ = 0;
};

}  // namespace shell
