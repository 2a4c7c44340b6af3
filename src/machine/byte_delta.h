// Deltas between two versions of a run of bytes (a saved state, a frame): what the rewind buffer
// and the GIF ring keep instead of every version whole. Neighbouring versions differ in a few
// places (the frame, the chunks the program touched), so a delta is small, and making one costs
// little more than comparing the two.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zorvik {

// What turns `from` into `to`: the length of `to`, then the runs of bytes where the two differ,
// each as its offset, its length and the two XORed byte for byte (past the end of the shorter one
// its bytes count as zeros), compressed.
std::vector<uint8_t> MakeDelta(std::span<const uint8_t> from, std::span<const uint8_t> to);
// Turns bytes equal to a delta's `from` into its `to`, in place.
void ApplyDelta(std::vector<uint8_t>& bytes, std::span<const uint8_t> delta);

}  // namespace zorvik
