// Timers and the pacing of the main loop. A table of 1024 tick counts, all set at start-up,
// gives the milliseconds since then; each pass of the main loop waits out the rest of a 20 ms
// frame interval and polls the keys, which holds hosted programs to about 50 frames a second.
#pragma once

#include <cstdint>

namespace shell {

inline constexpr uint32_t kTimerSlots = 1024;

// The pacing clock and every timer slot take the tick count, slot by slot.
void StartTimers();
// Milliseconds since the slot was set; slots from 1024 on read slot 1023.
uint32_t ElapsedMs(uint32_t slot);
// One pass of the main loop's pacing: -1 while the main window does not exist, else 1 after
// waiting out the frame interval and polling the keys.
int PaceStep();

// Set once the main window has been created and shown.
void SetWindowCreated();

}  // namespace shell
