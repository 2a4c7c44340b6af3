// Pushing constants: the short forms, else the image's number table.
#include "java/constants.h"

#include <bit>

namespace tools::java {

using vm::Op;

// Chooses between an instruction that carries a constant itself and an entry in the number table.
// The Emit functions try the short forms first, then ask Word or Pair for an index and write it as
// the operand. Entries are only appended, so indices already emitted stay valid, and a repeated
// value gets its earlier index even when the table is full.
uint16_t NumberTable::Word(uint32_t word) {
  if (auto it = word_index_.find(word); it != word_index_.end()) return it->second;
  // Words taken by pairs count here too, so many longs and doubles can use up the indices open to
  // ints and floats.
  if (words_.size() >= kNumberTableOperand)
    throw CodeError("more than 32768 words of number constants");
  const auto index = static_cast<uint16_t>(words_.size());
  words_.push_back(word);
  word_index_.emplace(word, index);
  return index;
}

uint16_t NumberTable::Pair(uint64_t v) {
  if (auto it = pair_index_.find(v); it != pair_index_.end()) return it->second;
  // The last pair that fits starts at index 65533.
  if (words_.size() + 2 > 0xFFFF) throw CodeError("more than 65535 words of number constants");
  const auto index = static_cast<uint16_t>(words_.size());
  words_.push_back(static_cast<uint32_t>(v));
  words_.push_back(static_cast<uint32_t>(v >> 32));
  // Word never hands out a word of a pair, so its indices stay below 0x8000.
  pair_index_.emplace(v, index);
  return index;
}

void EmitIntConstant(CodeBuffer& code, NumberTable& numbers, int32_t v) {
  if (v >= -1 && v <= 5) {
    // The opcodes iconst_m1 to iconst_5 are consecutive, so -1 lands on iconst_m1, just before
    // iconst_0.
    code.Emit(static_cast<Op>(static_cast<int>(Op::iconst_0) + v));
  } else if (v >= -128 && v <= 127) {
    // The cast keeps the two's complement byte, which bipush sign-extends: -2 is stored as 0xFE.
    code.EmitU8(Op::bipush, static_cast<uint8_t>(v));
  } else if (v >= -32768 && v <= 32767) {
    code.EmitU16(Op::sipush, static_cast<uint16_t>(v));
  } else {
    code.EmitU16(Op::ldc_w, kNumberTableOperand | numbers.Word(static_cast<uint32_t>(v)));
  }
}

void EmitFloatConstant(CodeBuffer& code, NumberTable& numbers, float f) {
  // Comparing patterns keeps -0.0f, which equals 0.0f as a float, out of fconst_0; it goes to the
  // table as 0x80000000.
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  if (bits == std::bit_cast<uint32_t>(0.0f)) return code.Emit(Op::fconst_0);
  if (bits == std::bit_cast<uint32_t>(1.0f)) return code.Emit(Op::fconst_1);
  if (bits == std::bit_cast<uint32_t>(2.0f)) return code.Emit(Op::fconst_2);
  code.EmitU16(Op::ldc_w, kNumberTableOperand | numbers.Word(bits));
}

void EmitLongConstant(CodeBuffer& code, NumberTable& numbers, int64_t v) {
  if (v == 0) return code.Emit(Op::lconst_0);
  if (v == 1) return code.Emit(Op::lconst_1);
  // The index goes in unmarked, as ldc2_w operands may use all 16 bits.
  code.EmitU16(Op::ldc2_w, numbers.Pair(static_cast<uint64_t>(v)));
}

void EmitDoubleConstant(CodeBuffer& code, NumberTable& numbers, double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  if (bits == std::bit_cast<uint64_t>(0.0)) return code.Emit(Op::dconst_0);
  if (bits == std::bit_cast<uint64_t>(1.0)) return code.Emit(Op::dconst_1);
  code.EmitU16(Op::ldc2_w, numbers.Pair(bits));
}

// The number must be within 0..32767, because bit 15 of an ldc_w operand would turn it into a
// number table index.
void EmitStringConstant(CodeBuffer& code, int number) {
  if (number < 128) {
    code.EmitU8(Op::ldc, static_cast<uint8_t>(number));
  } else {
    code.EmitU16(Op::ldc_w, static_cast<uint16_t>(number));
  }
}

}  // namespace tools::java
