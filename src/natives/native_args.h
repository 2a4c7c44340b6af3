// Reading and writing the words a native method works on: its arguments on the caller's stack,
// the numbers among them in the image's number model, and the words of heap payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <bit>

#include "natives/native_table.h"
#include "vm/java_section.h"
#include "vm/stack.h"
#include "vm/value.h"
#include "vm/vm.h"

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

// Numbers by the image's model. A device image's words are the device's 31-bit integers and
// floats; a Java image's ints are the 32-bit words themselves and its floats IEEE patterns. A
// long or double is two words, its low half in the lower-addressed (deeper) one. Depth counts
// from the top word, 0; a two-word value's depth is that of its upper word.
inline vm::NumberModel Numbers(const NativeCall& call) {
  return call.vm.Image().Numbers();
}
inline int32_t IntOf(const NativeCall& call, vm::Word w) {
  return Numbers(call) == vm::NumberModel::kJava ? static_cast<int32_t>(w) : vm::DecodeInt(w);
}
inline float FloatOf(const NativeCall& call, vm::Word w) {
  return Numbers(call) == vm::NumberModel::kJava ? std::bit_cast<float>(w) : vm::DecodeFloat(w);
}
inline int32_t IntAt(const NativeCall& call, size_t depth) {
  return IntOf(call, call.stack.Peek(depth));
}
inline float FloatAt(const NativeCall& call, size_t depth) {
  return FloatOf(call, call.stack.Peek(depth));
}
inline int64_t LongAt(const NativeCall& call, size_t depth) {
  const uint64_t low = call.stack.Peek(depth + 1);
  const uint64_t high = call.stack.Peek(depth);
  return static_cast<int64_t>(high << 32 | low);
}
inline double DoubleAt(const NativeCall& call, size_t depth) {
  return std::bit_cast<double>(LongAt(call, depth));
}

// The word that holds an int or float result. A device image keeps an int's 32-bit form, which
// its instructions read alike (see vm/value.h).
inline vm::Word IntWord(const NativeCall&, int32_t value) {
  return static_cast<vm::Word>(value);
}
inline vm::Word FloatWord(const NativeCall& call, float value) {
  return Numbers(call) == vm::NumberModel::kJava ? std::bit_cast<vm::Word>(value)
                                                 : vm::EncodeFloat(value);
}

// Arguments taken off the stack. A device image's ints and floats come off as they always have;
// a Java image's words are checked against the caller's floor like references.
inline int32_t PopInt(NativeCall& call) {
  if (Numbers(call) != vm::NumberModel::kJava) return call.stack.PopInt();
  return static_cast<int32_t>(call.stack.Pop());
}
inline float PopFloat(NativeCall& call) {
  if (Numbers(call) != vm::NumberModel::kJava) return call.stack.PopFloat();
  return std::bit_cast<float>(call.stack.Pop());
}
inline int64_t PopLong(NativeCall& call) {
  const uint64_t high = call.stack.Pop();
  const uint64_t low = call.stack.Pop();
  return static_cast<int64_t>(high << 32 | low);
}
inline double PopDouble(NativeCall& call) {
  return std::bit_cast<double>(PopLong(call));
}

inline void PushInt(NativeCall& call, int32_t value) {
  call.stack.Push(IntWord(call, value));
}
inline void PushFloat(NativeCall& call, float value) {
  call.stack.Push(FloatWord(call, value));
}
inline void PushLong(NativeCall& call, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  call.stack.Push(static_cast<vm::Word>(bits));
  call.stack.Push(static_cast<vm::Word>(bits >> 32));
}
inline void PushDouble(NativeCall& call, double value) {
  PushLong(call, std::bit_cast<int64_t>(value));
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
