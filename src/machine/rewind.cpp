// The rewind buffer and a machine's rewind points.
#include "machine/rewind.h"

#include <algorithm>
#include <string>
#include <utility>

#include "machine/byte_delta.h"

namespace zorvik {

RewindBuffer::RewindBuffer(size_t max_states, size_t max_bytes)
    : max_states_(std::max<size_t>(max_states, 1)), max_bytes_(max_bytes) {}

void RewindBuffer::Push(std::vector<uint8_t> state) {
  if (!newest_.empty()) {
    differences_.push_back(MakeDelta(state, newest_));
    difference_bytes_ += differences_.back().size();
  }
  spare_ = std::exchange(newest_, std::move(state));
  while (!differences_.empty() && (differences_.size() + 1 > max_states_ || Bytes() > max_bytes_)) {
    difference_bytes_ -= differences_.front().size();
    differences_.pop_front();
  }
}

std::optional<std::vector<uint8_t>> RewindBuffer::Back() {
  if (differences_.empty()) return std::nullopt;
  ApplyDelta(newest_, differences_.back());
  difference_bytes_ -= differences_.back().size();
  differences_.pop_back();
  return newest_;
}

std::vector<uint8_t> RewindBuffer::TakeSpare() {
  return std::move(spare_);
}

void RewindBuffer::Clear() {
  newest_.clear();
  differences_.clear();
  difference_bytes_ = 0;
}

void RewindPoints::AfterStep(Step step) {
  // Left unsealed, in the memory of the state before: a rewind point is sealed only if it is
  // ever loaded.
  if (step == Step::kFrame && !machine_.Ended())
    buffer_.Push(machine_.SaveState(StateSeal::kOpen, buffer_.TakeSpare()));
}

bool RewindPoints::StepBack() {
  auto state = buffer_.Back();
  if (!state) return false;
  Machine::SealState(*state);
  std::string error;
  if (!machine_.LoadState(*state, &error)) {
    // A state the machine itself saved always loads; should one not, the buffer is no use.
    buffer_.Clear();
    return false;
  }
  return true;
}

void RewindPoints::StartFrom(std::vector<uint8_t> state) {
  buffer_.Clear();
  buffer_.Push(std::move(state));
}

}  // namespace zorvik
