// Constants no short instruction holds. A program built from Java keeps its numbers in the
// image's number table: ints and floats beyond the short forms are one word of it (ldc_w with bit
// 15 of the operand set), longs and doubles two consecutive words, the low half first (ldc2_w).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "java/code_buffer.h"

namespace tools::java {

// The image's number table, each value kept once. Throws CodeError when it is full.
class NumberTable {
 public:
  // The table index of one word: below 0x8000, so that ldc_w can mark it with bit 15.
  uint16_t Word(uint32_t word);
  // The index of the first of two consecutive words holding v, its low half first.
  uint16_t Pair(uint64_t v);

  const std::vector<uint32_t>& Words() const { return words_; }

 private:
  std::vector<uint32_t> words_;
  std::map<uint32_t, uint16_t> word_index_;
  std::map<uint64_t, uint16_t> pair_index_;
};

// Marks an ldc_w operand as a number table index rather than a text number.
inline constexpr uint16_t kNumberTableOperand = 0x8000;

// Pushes the int: iconst, bipush, sipush, or a word of the table.
void EmitIntConstant(CodeBuffer& code, NumberTable& numbers, int32_t v);

// Pushes the float's exact pattern: fconst_0 (only +0.0), fconst_1, fconst_2, or a table word.
void EmitFloatConstant(CodeBuffer& code, NumberTable& numbers, float f);

// Pushes the long's two words: lconst_0, lconst_1 or two table words.
void EmitLongConstant(CodeBuffer& code, NumberTable& numbers, int64_t v);

// Pushes the double's two words: dconst_0 (only +0.0), dconst_1 or two table words.
void EmitDoubleConstant(CodeBuffer& code, NumberTable& numbers, double d);

// Pushes string k of the image: ldc below 128, ldc_w above.
void EmitStringConstant(CodeBuffer& code, int number);

}  // namespace tools::java
