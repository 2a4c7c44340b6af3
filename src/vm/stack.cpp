// Operand stack storage and its limits.
#include "vm/stack.h"

#include <algorithm>

#include "vm/errors.h"

namespace vm {

// Keeps one thread's operand words between two guard zones, moves top within bounds, and saves or
// reloads the used part; saved positions count from LowestTop, so 0 means no words and 65535 a
// full stack.
CStack::CStack(size_t guard_words)
    : guard_words_(guard_words),
      storage_(new Word[kWords + 2 * guard_words]()),
      base_(storage_.get() + guard_words),
      last_(base_ + kWords - 1),
      top_(base_),
      floor_(base_) {}

void CStack::Adjust(ptrdiff_t n) {
  const ptrdiff_t position = (top_ - base_) + n;
  if (position > static_cast<ptrdiff_t>(kWords) - 1) StackOverflow();
  // Position -1 is allowed: top then stands at LowestTop and no word is in use.
  if (position < -1) StorageUnderrun();
  top_ = base_ + position;
}

void CStack::SaveState(StateWriter& out) const {
  out.U32(static_cast<uint32_t>(top_ - LowestTop()));
  out.U32(static_cast<uint32_t>(floor_ - LowestTop()));
  out.Raw(base_, UsedWords() * sizeof(Word));
}

void CStack::LoadState(StateReader& in) {
  // Positions count from the lowest top, one word below word 0.
  const uint32_t top = in.U32();
  const uint32_t floor = in.U32();
  std::fill(storage_.get(), storage_.get() + kWords + 2 * guard_words_, Word{0});
  // Reset before the checks, so each early return leaves top and floor at word 0.
  top_ = floor_ = base_;
  running_ = {};  // the owner says where a paused method stands
  if (!in.Ok()) return;
  // 65535 itself passes, since LowestTop plus 65535 is the last usable word.
  if (top > kWords || floor > top) {
    in.Fail("a stack's top or floor lies outside it");
    return;
  }
  in.Raw(base_, size_t{top} * sizeof(Word));
  if (!in.Ok()) {
    std::fill(base_, base_ + top, Word{0});
    return;
  }
  top_ = LowestTop() + top;
  floor_ = LowestTop() + floor;
}

void CStack::StackOverflow() {
  RaiseError(ErrorIndex::kOutOfStackMemory);
}
void CStack::FloorUnderrun() {
  RaiseText("FATAL ERROR: stack underrun\n");
}
void CStack::StorageUnderrun() {
  RaiseError(ErrorIndex::kStackUnderrun);
}

}  // namespace vm
