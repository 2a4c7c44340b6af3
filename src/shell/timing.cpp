// Timers and pacing.
#include "shell/timing.h"

#include <array>
#include <atomic>

#include "shell/input.h"
#include "shell/input_script.h"
#include "shell/platform.h"

namespace shell {
namespace {

std::array<std::atomic<uint32_t>, kTimerSlots> g_timers{};
uint32_t g_pacing_clock = 0;
std::atomic<bool> g_window_created{false};

}  // namespace

void SetWindowCreated() {
  g_window_created = true;
}

void StartTimers() {
  Clock& clock = CurrentPlatform().GetClock();
  g_pacing_clock = clock.TickCount();
  for (auto& slot : g_timers)
    slot = clock.TickCount();
}

uint32_t ElapsedMs(uint32_t slot) {
  if (slot >= kTimerSlots) slot = kTimerSlots - 1;
  return CurrentPlatform().GetClock().TickCount() - g_timers[slot];
}

int PaceStep() {
  if (!g_window_created) return -1;
  Clock& clock = CurrentPlatform().GetClock();
  clock.WaitOutFrameInterval(g_pacing_clock);
  g_pacing_clock = clock.TickCount();
  // Scripted keys and stylus of the frames shown so far arrive just before the poll.
  ApplyScriptedInput();
  PollKeys();
  clock.Sleep(0);
  return 1;
}

}  // namespace shell
