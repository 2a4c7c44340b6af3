// KernelLib::CEvent: an event that threads wait on, signalled by another thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace KernelLib {

enum class EventReset : uint8_t { Auto, Manual };

class CEvent {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

  // Not signalled at first. An auto-reset event lets one Wait through per Set; a manual-reset
  // one stays signalled.
  explicit CEvent(EventReset reset = EventReset::Auto) : reset_(reset) {}

  void Set();
  // True when the event was signalled within the time-out (kInfinite waits for ever).
  bool Wait(uint32_t timeout_ms);

 private:
  EventReset reset_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

}  // namespace KernelLib
