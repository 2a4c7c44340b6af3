// Where a live run's clock starts. A device's clock counts from when it was switched on, so a
// game that seeds its randomness from the clock plays differently each time; a live frontend
// (the window, the web page) starts the machine's clock at such a value, taken from the system's
// entropy and the wall clock. Headless runs start at 0 and stay repeatable.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace shell {

// Between one minute and one day, as a device's time since it was switched on reads: far below
// 2^30 ms (about twelve days), where the program's 31-bit clock would turn negative, so even a
// session of days keeps a clock that only grows.
inline uint32_t LiveClockStart() {
  constexpr uint32_t kEarliest = 60'000;
  constexpr uint32_t kLatest = 86'400'000;
  std::random_device entropy;
  // The wall clock too, in case the entropy source gives the same numbers every time.
  const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                          std::chrono::microseconds(1));
  std::seed_seq seed{entropy(), entropy(), static_cast<uint32_t>(wall),
                     static_cast<uint32_t>(wall >> 32)};
  std::mt19937 mix(seed);
  return kEarliest + static_cast<uint32_t>(mix() % (kLatest - kEarliest));
}

}  // namespace shell
