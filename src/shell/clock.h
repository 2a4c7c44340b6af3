// The millisecond clock under timers and pacing: the real one, or a virtual one that stands
// still while the program computes and moves on only when something waits, so that a headless
// run is the same run every time, only faster.
#pragma once

#include <atomic>
#include <cstdint>

namespace shell {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Waits until at most 5 ms remain of the 20 ms frame interval that began at pacing_clock,
  // sleeping 1 ms at a time.
  virtual void WaitOutFrameInterval(uint32_t pacing_clock);
};

inline constexpr uint32_t kFrameIntervalMs = 20;

class RealClock final : public Clock {
 public:
  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
};

// Starts at 0. Sleeping moves it on by the time slept; a pacing step ends one frame interval
// after the previous one unless more time has passed already. A program that waits by reading
// the clock over and over, without a frame or a sleep to move it, would wait for ever: every
// kReadsPerMillisecond reads of an unmoved clock count as one millisecond passed.
class VirtualClock final : public Clock {
 public:
  static constexpr uint32_t kReadsPerMillisecond = 10000;

  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override { MoveOn(ms); }
  void WaitOutFrameInterval(uint32_t pacing_clock) override;

 private:
  void MoveOn(uint32_t ms);

  std::atomic<uint32_t> now_{0};
  std::atomic<uint32_t> reads_{0};  // reads since the clock last moved
};

}  // namespace shell
