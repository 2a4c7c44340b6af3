// The rewind buffer gives back every state it kept, exactly, within its bounds.
#include "machine/rewind.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvik {
namespace {

// States of changing length with a few bytes changed between neighbours, as a run's are.
std::vector<std::vector<uint8_t>> MadeUpStates(int count) {
  std::vector<std::vector<uint8_t>> states;
  std::vector<uint8_t> state(5000);
  for (size_t i = 0; i < state.size(); ++i)
    state[i] = static_cast<uint8_t>(i * 7);
  for (int n = 0; n < count; ++n) {
    state[(n * 131) % state.size()] ^= static_cast<uint8_t>(n + 1);
    state[(n * 977 + 3) % state.size()] = static_cast<uint8_t>(n);
    if (n % 5 == 0) state.insert(state.end(), 13, static_cast<uint8_t>(n));
    if (n % 7 == 0) state.erase(state.end() - 29, state.end());
    states.push_back(state);
  }
  return states;
}

TEST(RewindBuffer, GivesBackEveryStateItKeptNewestFirst) {
  const auto states = MadeUpStates(60);
  RewindBuffer buffer(40);
  for (const auto& s : states)
    buffer.Push(s);
  EXPECT_EQ(buffer.States(), 40u);
  // The newest is where the run is; going back gives the 39 before it, then nothing.
  for (int n = 58; n >= 20; --n) {
    const auto back = buffer.Back();
    ASSERT_TRUE(back) << n;
    ASSERT_EQ(*back, states[n]) << n;
  }
  EXPECT_FALSE(buffer.Back());
  // Playing on after going back keeps the new line of states.
  buffer.Push(states[5]);
  EXPECT_EQ(buffer.Back(), states[20]);
}

TEST(RewindBuffer, KeepsWithinItsBytes) {
  RewindBuffer buffer(1000, 20000);
  std::vector<uint8_t> state(8000);
  for (int n = 0; n < 200; ++n) {
    for (size_t i = 0; i < state.size(); i += 97)
      state[i] = static_cast<uint8_t>(state[i] * 31 + n + i);  // a lot changes each time
    buffer.Push(state);
    ASSERT_LE(buffer.Bytes(), 20000u);
  }
  EXPECT_GE(buffer.States(), 2u);
}

}  // namespace
}  // namespace zorvik
