// The key stream that scrambles resource entries. Every entry is XORed with the same stream,
// started afresh from kScrambleSeed; applying it twice gives the original bytes back, so the
// runtime and the packer share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>

namespace res {

// The generator's starting state for every entry of every resource file.
constexpr uint32_t kScrambleSeed = 0x2F6B9D31u;

// The C run-time's rand() generator, with each 15-bit draw reduced to a key byte 0..254.
class KeyStream {
 public:
  explicit KeyStream(uint32_t seed = kScrambleSeed) : state_(seed) {}
  uint8_t Next() {
    state_ = state_ * 214013u + 2531011u;
    const uint32_t r = (state_ >> 16) & 0x7FFF;
    return static_cast<uint8_t>((r + r / 255) & 0xFF);
  }

 private:
  uint32_t state_;
};

// Writes length bytes of source XOR the key stream from the seed into out (which may be
// source itself). Returns 1 when length > 0, else 0.
int Descramble(uint8_t* out, const uint8_t* source, size_t length);

}  // namespace res
