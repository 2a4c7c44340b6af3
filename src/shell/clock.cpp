// The real and the virtual clock.
#include "shell/clock.h"

#include <chrono>
#include <thread>

namespace shell {

uint32_t RealClock::TickCount() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

void RealClock::Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void Clock::WaitOutFrameInterval(uint32_t pacing_clock) {
  const auto elapsed = static_cast<int32_t>(TickCount() - pacing_clock);
  if (elapsed >= static_cast<int32_t>(kFrameIntervalMs)) return;
  const uint32_t target = TickCount() - elapsed + kFrameIntervalMs;
  // Sleeping in 1 ms steps and stopping with up to 5 ms left leaves the rest of the interval
  // to the scheduler.
  while (static_cast<int32_t>(target - TickCount()) > 5)
    Sleep(1);
}

uint32_t VirtualClock::TickCount() {
  if (reads_.fetch_add(1) + 1 >= kReadsPerMillisecond) MoveOn(1);
  return now_;
}

void VirtualClock::MoveOn(uint32_t ms) {
  if (ms == 0) return;  // a yield is no wait: it must not restart the count of reads
  now_ += ms;
  reads_ = 0;
}

void VirtualClock::WaitOutFrameInterval(uint32_t pacing_clock) {
  const auto elapsed = static_cast<int32_t>(now_ - pacing_clock);
  if (elapsed < static_cast<int32_t>(kFrameIntervalMs)) MoveOn(kFrameIntervalMs - elapsed);
}

}  // namespace shell
