// Superinstructions. At load time every image position where a common sequence starts (two
// local loads, a local compared with a constant and a branch, a constant and an operation, ...)
// gets a fused opcode in a dispatch copy of the code, and the sequence's operands are decoded
// once. The interpreter dispatches on the copy but reads plain operands from the original bytes,
// so a position reached in any way, even inside another instruction, behaves as the instructions
// decoded from that position would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/value.h"

namespace vm {

// Integer operations on decoded operands a and b (as uint32_t); the result is taken to 31 bits by
// the caller. Shared by the plain instructions and the fused ones.
#define ZV_INT_BINOPS(X)                                                                          \
  X(iadd, a + b)                                                                                  \
  X(isub, a - b)                                                                                  \
  X(imul, a* b)                                                                                   \
  X(iand, a& b)                                                                                   \
  X(ior, a | b)                                                                                   \
  X(ixor, a ^ b)                                                                                  \
  X(ishl, (b & 0xFF) >= 32 ? 0u : a << (b & 0xFF))                                                \
  X(ishr, static_cast<uint32_t>(static_cast<int32_t>(a) >> ((b & 0xFF) >= 32 ? 31 : (b & 0xFF)))) \
  X(iushr, (b & 0xFF) >= 32 ? 0u : a >> (b & 0xFF))

// Float operations on decoded operands a and b (floats); the result is encoded by the caller.
#define ZV_FLOAT_BINOPS(X) \
  X(fadd, a + b)           \
  X(fsub, a - b)           \
  X(fmul, a* b)

// The float operations by their place in ZV_FLOAT_BINOPS: a fused instruction's variant.
enum class FloatOp : uint8_t {
#define ZV_FLOAT_OP_NAME(name, expr) name,
  ZV_FLOAT_BINOPS(ZV_FLOAT_OP_NAME)
#undef ZV_FLOAT_OP_NAME
};

// The integer compare-and-branch instructions, by their condition on decoded a and b.
#define ZV_COMPARES(X) \
  X(if_icmpeq, ==)     \
  X(if_icmpne, !=)     \
  X(if_icmplt, <)      \
  X(if_icmpge, >=)     \
  X(if_icmpgt, >)      \
  X(if_icmple, <=)

// Fused opcodes, numbered from 200 up in the dispatch copy; the interpreter's label table lists
// them in this same order.
enum class Fused : uint8_t {
  kFirst = 200,
  LocalLocal = kFirst,  // push local a, push local b
  LocalConst,           // push local a, push constant
#define ZV_FUSED_BINOP(name, expr) Const_##name, LocalLocal_##name, LocalConst_##name,
  ZV_INT_BINOPS(ZV_FUSED_BINOP)
#undef ZV_FUSED_BINOP
#define ZV_FUSED_COMPARE(name, op) LocalLocal_##name, LocalConst_##name,
      ZV_COMPARES(ZV_FUSED_COMPARE)
#undef ZV_FUSED_COMPARE
          LocalLocal_iaload,
  LocalLocal_baload,
  // x = a + b and x = a - b into local c, the second operand a local or a constant.
  LocalLocal_iadd_store,
  LocalLocal_isub_store,
  LocalConst_iadd_store,
  LocalConst_isub_store,
  // array a, index local b, value a constant or local c: an element store.
  LocalLocalConst_iastore,
  LocalLocalConst_bastore,
  LocalLocalConst_castore,
  LocalLocalLocal_iastore,
  LocalLocalLocal_bastore,
  LocalLocalLocal_castore,
  // A run of constant pushes and operations on them that leaves one word: pushed at once.
  Folded,
  // push local a, push local b, a float operation (variant: its place in ZV_FLOAT_BINOPS), and
  // when `store` the result into local c.
  LocalLocal_float,
  kEnd
};
static_assert(static_cast<int>(Fused::kEnd) == 255);

// What a position holds in the dispatch copy when its original byte is 200 or above: the
// unsupported-opcode handler, which reports the original byte.
constexpr uint8_t kDispatchUnsupported = 255;

struct FusedOperands {
  int32_t a = 0;      // first local index
  int32_t b = 0;      // second local index
  int32_t c = 0;      // third local index: a value to store, or where a result goes
  Word constant = 0;  // the constant, in the form its instruction pushes
  // A constant folded from a run of instructions (iconst_1 i2f iconst_4 i2f fmul) also leaves
  // the run's intermediate words just above its own slot; the fused instruction writes them too.
  uint8_t above_count = 0;
  Word above[2] = {0, 0};
  int32_t value = 0;      // the constant decoded
  int32_t target = 0;     // a branch's target, an offset inside the image (else no fusion)
  uint8_t length = 0;     // bytes of the whole sequence
  bool backward = false;  // the target is at or below the branch instruction: a loop
  uint8_t variant = 0;    // which operation of a family
  bool store = false;     // the result goes into local c
};

// dispatch gets size + sentinel bytes (the sentinel as unsupported), operands size entries.
void FindSuperinstructions(const uint8_t* code, size_t size, size_t sentinel,
                           std::vector<uint8_t>& dispatch, std::vector<FusedOperands>& operands);

}  // namespace vm
