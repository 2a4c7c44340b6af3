// Reading and writing the words a native method works on: its arguments on the caller's stack
// and the words of heap payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "natives/native_table.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace natives {

// Raises the stack underrun error unless count words lie above the caller's floor, so that a
// method never works on words that are not its own arguments.
inline void RequireArgs(const vm::CStack& stack, size_t count) {
  if (stack.TopAddress() - stack.Floor() < static_cast<ptrdiff_t>(count)) {
    vm::CStack::FloorUnderrun();
  }
}
// The same for the argument words of the method's row.
inline void RequireArgs(const NativeCall& call) {
  RequireArgs(call.stack, call.method->arg_words);
}

// Heap payloads are byte arrays without alignment guarantees.
inline vm::Word LoadWord(const uint8_t* p) {
  vm::Word w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void StoreWord(uint8_t* p, vm::Word w) {
  std::memcpy(p, &w, 4);
}

}  // namespace natives
