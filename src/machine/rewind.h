// Rewind: the last states of a run, kept after every frame shown so that the run can go back
// through them one frame at a time. Any frontend that steps a machine can keep them (the window's
// held key, a headless run's controls, the web page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "machine/machine.h"

namespace zorvik {

// The last states of a run, newest last, each kept as its delta from the one after it
// (byte_delta.h), so that 20 seconds of play take a few megabytes. Bounded both in states and in
// bytes: the oldest go first.
class RewindBuffer {
 public:
  static constexpr size_t kDefaultStates = 1000;             // 20 s at 50 frames a second
  static constexpr size_t kDefaultBytes = size_t{48} << 20;  // whatever the states hold
  explicit RewindBuffer(size_t max_states = kDefaultStates, size_t max_bytes = kDefaultBytes);

  // The state after a step; it becomes the newest.
  void Push(std::vector<uint8_t> state);
  // Goes one state back: the state before the newest, which becomes the newest. Nothing when
  // there is no earlier state.
  std::optional<std::vector<uint8_t>> Back();
  void Clear();
  // The memory of the state that was newest before the last Push, for the next state to be
  // written into (a state is a megabyte; taking a fresh one every frame costs page faults).
  std::vector<uint8_t> TakeSpare();

  size_t States() const { return newest_.empty() ? 0 : differences_.size() + 1; }
  // Bytes held: the newest state and the differences.
  size_t Bytes() const { return newest_.size() + difference_bytes_; }

 private:
  size_t max_states_;
  size_t max_bytes_;
  std::vector<uint8_t> newest_;
  std::vector<uint8_t> spare_;
  // differences_[i] turns state i+1 back into state i (the newest is state size()).
  std::deque<std::vector<uint8_t>> differences_;
  size_t difference_bytes_ = 0;
};

// A machine's rewind points: the state after every frame shown, and the way back through them.
//
//   zorvik::RewindPoints rewind(machine);
//   rewind.AfterStep(machine.RunFrame());  // after every step
//   rewind.StepBack();                     // the run one frame back; false at the oldest
class RewindPoints {
 public:
  explicit RewindPoints(Machine& machine) : machine_(machine) {}

  // After a step: a frame shown becomes the newest point (a run that ended keeps none).
  void AfterStep(Step step);
  // Loads the point one frame back; false when there is none, and the run stays as it is.
  bool StepBack();
  // The run went elsewhere (a state loaded): rewinding goes back through the run as it now is,
  // from this state.
  void StartFrom(std::vector<uint8_t> state);
  void Clear() { buffer_.Clear(); }

  size_t States() const { return buffer_.States(); }
  size_t Bytes() const { return buffer_.Bytes(); }

 private:
  Machine& machine_;
  RewindBuffer buffer_;
};

}  // namespace zorvik
