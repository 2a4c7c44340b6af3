// Event signalling and waiting.
#include "natives/event.h"

#include <chrono>

namespace KernelLib {

void CEvent::Set() {
  {
    // The flag changes under the lock so that a thread between testing it and falling asleep
    // cannot miss the notification.
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_all();
}

bool CEvent::Wait(uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  const auto signalled = [this] { return signalled_; };
  if (timeout_ms == kInfinite) {
    cv_.wait(lock, signalled);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), signalled)) {
    return false;
  }
  // Still under the lock, so threads woken together cannot share one auto-reset signal.
  if (reset_ == EventReset::Auto) signalled_ = false;
  return true;
}

}  // namespace KernelLib
