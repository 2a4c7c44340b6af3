// Constants: the short forms where one exists, else the image's number table, each value once.
#include "java/constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace tools::java {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs one emitter into a fresh buffer, so the bytes returned are that constant's alone, while the
// caller's table carries over from call to call. T is deduced from both the emitter and the value,
// so the two must agree exactly: a long needs int64_t{0}, since a plain 0 would not compile.
template <typename T>
Bytes Emitted(void (*emit)(CodeBuffer&, NumberTable&, T), T value, NumberTable& numbers) {
  CodeBuffer code;
  emit(code, numbers, value);
  return code.Finish();
}

// The table words a constant put in, read back from its instruction.
std::vector<uint32_t> TableWords(const Bytes& code, const NumberTable& numbers) {
  const std::vector<uint32_t>& words = numbers.Words();
  // Both table instructions are three bytes, an opcode and a 16-bit operand. Another length gives
  // an empty list, which fails the caller's comparison with the expected words.
  if (code.size() != 3) return {};
  const unsigned operand = code[1] << 8 | code[2];
  // For ldc_w the kNumberTableOperand bit marks a number, and the low 15 bits are its index:
  // 0x8003 means word 3. The ldc2_w operand below is used unmasked, as the index of the first of
  // two adjacent words.
  if (code[0] == static_cast<uint8_t>(vm::Op::ldc_w)) {
    EXPECT_TRUE(operand & kNumberTableOperand) << "a text number, not a table word";
    return {words.at(operand & 0x7FFF)};
  }
  EXPECT_EQ(code[0], static_cast<uint8_t>(vm::Op::ldc2_w));
  return {words.at(operand), words.at(operand + 1)};
}

TEST(NumberConstants, IntsTakeTheShortestFormElseOneTableWord) {
  struct Case {
    int32_t v;
    Bytes code;  // empty: a table word
  };
  // The values sit on both sides of each limit: 5 is the last one-byte form here, 6 and -128 take
  // a byte operand, 128 and -32768 a two-byte one, and 32768 and -32769 no longer fit.
  const Case cases[] = {{0, {0x03}},
                        {-1, {0x02}},
                        {5, {0x08}},
                        {6, {0x10, 6}},
                        {-128, {0x10, 0x80}},
                        {128, {0x11, 0x00, 0x80}},
                        {-32768, {0x11, 0x80, 0x00}},
                        {32768, {}},
                        {-32769, {}},
                        {0x3FFFFFFF, {}},
                        {0x40000000, {}},
                        {std::numeric_limits<int32_t>::max(), {}},
                        {std::numeric_limits<int32_t>::min(), {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // A new table for each case, so that an empty Words() shows this value added nothing.
    NumberTable numbers;
    const Bytes code = Emitted(EmitIntConstant, c.v, numbers);
    if (!c.code.empty()) {
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(numbers.Words().empty());
    } else {
      EXPECT_EQ(TableWords(code, numbers), std::vector<uint32_t>{static_cast<uint32_t>(c.v)});
    }
  }
}

TEST(NumberConstants, FloatsKeepTheirExactPattern) {
  const float nan = std::bit_cast<float>(0x7FC00001u);  // a NaN with a payload
  for (float f :
       {0.1f, -0.0f, -1.0f, 0.33333334f, 3e38f, 1e-45f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), nan}) {
    SCOPED_TRACE(f);
    NumberTable numbers;
    // Bit patterns are compared because float equality would hide errors: a NaN differs from
    // itself, and -0.0f equals 0.0f although its word is 0x80000000.
    EXPECT_EQ(TableWords(Emitted(EmitFloatConstant, f, numbers), numbers),
              std::vector<uint32_t>{std::bit_cast<uint32_t>(f)});
  }
  NumberTable numbers;
  EXPECT_EQ(Emitted(EmitFloatConstant, 0.0f, numbers), Bytes{0x0B});  // only +0.0 is fconst_0
  EXPECT_EQ(Emitted(EmitFloatConstant, 1.0f, numbers), Bytes{0x0C});
  EXPECT_EQ(Emitted(EmitFloatConstant, 2.0f, numbers), Bytes{0x0D});
  EXPECT_TRUE(numbers.Words().empty());
}

TEST(NumberConstants, LongsAndDoublesAreTwoWordsLowHalfFirst) {
  for (int64_t v : {int64_t{2}, int64_t{-1}, int64_t{1} << 40, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max(), int64_t{0x123456789ABCDEF0}}) {
    SCOPED_TRACE(v);
    NumberTable numbers;
    const auto u = static_cast<uint64_t>(v);
    // For 1 << 40 the words are 0 and then 0x100.
    EXPECT_EQ(TableWords(Emitted(EmitLongConstant, v, numbers), numbers),
              (std::vector<uint32_t>{static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)}));
  }
  for (double d :
       {0.1, -0.0, 2.0, 1e308, 4.9e-324, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(d);
    NumberTable numbers;
    const auto u = std::bit_cast<uint64_t>(d);
    EXPECT_EQ(TableWords(Emitted(EmitDoubleConstant, d, numbers), numbers),
              (std::vector<uint32_t>{static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)}));
  }
  NumberTable numbers;
  EXPECT_EQ(Emitted(EmitLongConstant, int64_t{0}, numbers), Bytes{0x09});
  EXPECT_EQ(Emitted(EmitLongConstant, int64_t{1}, numbers), Bytes{0x0A});
  EXPECT_EQ(Emitted(EmitDoubleConstant, 0.0, numbers), Bytes{0x0E});
  EXPECT_EQ(Emitted(EmitDoubleConstant, 1.0, numbers), Bytes{0x0F});
  EXPECT_TRUE(numbers.Words().empty());
}

TEST(NumberConstants, EachValueIsKeptOnce) {
  NumberTable numbers;
  const Bytes a = Emitted(EmitIntConstant, 100000, numbers);
  // Equal bytes mean an equal operand, so the second call found the first one's word.
  EXPECT_EQ(Emitted(EmitIntConstant, 100000, numbers), a);
  const Bytes pi = Emitted(EmitDoubleConstant, 3.141592653589793, numbers);
  EXPECT_EQ(Emitted(EmitDoubleConstant, 3.141592653589793, numbers), pi);
  // The float with the same pattern as the int is the same word.
  EXPECT_EQ(Emitted(EmitFloatConstant, std::bit_cast<float>(100000), numbers), a);
  // One word shared by the int and the float, and two for the double.
  EXPECT_EQ(numbers.Words().size(), 3u);
}

TEST(NumberConstants, AFullTableIsAnError) {
  NumberTable numbers;
  // Fills the table with distinct values, so the next new one has no room left. They go in from 0
  // upwards, which is why value 7 is found at index 7 afterwards.
  for (uint32_t k = 0; k < kNumberTableOperand; ++k)
    numbers.Word(k);
  EXPECT_THROW(numbers.Word(kNumberTableOperand), CodeError);
  EXPECT_EQ(numbers.Word(7), 7);  // what is there is still found
}

}  // namespace
}  // namespace tools::java
