// Operand stack storage and its limits.
#include "vm/stack.h"

#include "vm/errors.h"

namespace vm {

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
  if (position < -1) StorageUnderrun();
  top_ = base_ + position;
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
