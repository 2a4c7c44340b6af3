// Integer and float encodings of the value word.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vm/value.h"

namespace vm {
namespace {

TEST(Value, IntegerFormsDecodeAlike) {
  struct Case {
    Word word;
    int32_t value;
  };
  // With bit 31 clear, bit 30 is the sign, so 0x7FFFFFFB gives -5; with bit 31 set the word is
  // already a 32-bit int.
  for (const Case& c : {Case{0x7FFFFFFF, -1}, Case{0xFFFFFFFF, -1}, Case{0x40000000, -1073741824},
                        Case{0x3FFFFFFF, 1073741823}, Case{0x7FFFFFFB, -5}, Case{0xFFFFFFFB, -5},
                        Case{0x80001234, static_cast<int32_t>(0x80001234)}}) {
    EXPECT_EQ(DecodeInt(c.word), c.value) << std::hex << c.word;
  }
  EXPECT_EQ(EncodeInt(static_cast<uint32_t>(-1)), 0x7FFFFFFFu);
  // 2^30 is one past the largest positive value and becomes 0, not 0x40000000, which would read as
  // -2^30.
  EXPECT_EQ(EncodeInt(1073741824u), 0u);
  EXPECT_EQ(IntResult(0xFFFFFFFBu), 0x7FFFFFFBu);
}

TEST(Value, FloatWordsKeepTheirPatterns) {
  struct Case {
    float f;
    Word word;
  };
  // The sign sits in bit 30 and the top exponent bit is dropped: 3.0f goes from 0x40400000 to
  // 0x00400000. 2.0f would become 0 that way and clash with zero, hence 0x20000000.
  for (const Case& c : {Case{1.0f, 0x3F800000}, Case{-1.0f, 0x7F800000}, Case{0.5f, 0x3F000000},
                        Case{3.0f, 0x00400000}, Case{0.0f, 0}, Case{-0.0f, 0x40000000},
                        Case{2.0f, 0x20000000}, Case{-2.0f, 0x60000000}}) {
    EXPECT_EQ(EncodeFloat(c.f), c.word) << c.f;
    // Bits are compared because 0.0f == -0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(DecodeFloat(c.word)), std::bit_cast<uint32_t>(c.f)) << c.f;
  }
}

TEST(Value, FloatsOutsideTheRangeFlushOrSaturate) {
  const float tiny = std::ldexp(1.0f, -63);
  const float huge = std::ldexp(1.0f, 65);
  const float largest = DecodeFloat(kFloatMaxMagnitude);
  // 2^-63 has the IEEE pattern 0x20000000, which is the word for 2.0, so it flushes to zero; 1.5 *
  // 2^-63 is 0x20400000 and survives.
  EXPECT_EQ(DecodeFloat(EncodeFloat(tiny)), 0.0f);
  EXPECT_EQ(DecodeFloat(EncodeFloat(std::ldexp(1.0f, -70))), 0.0f);
  EXPECT_EQ(DecodeFloat(EncodeFloat(-std::ldexp(1.0f, -70))), -0.0f);
  EXPECT_EQ(DecodeFloat(EncodeFloat(std::ldexp(1.5f, -63))), std::ldexp(1.5f, -63));
  EXPECT_EQ(DecodeFloat(EncodeFloat(huge)), largest);
  EXPECT_EQ(DecodeFloat(EncodeFloat(-std::numeric_limits<float>::infinity())), -largest);
  EXPECT_LT(largest, huge);
  EXPECT_GT(largest, std::ldexp(1.0f, 64));
  EXPECT_EQ(EncodeFloat(std::numeric_limits<float>::quiet_NaN()), 0u);
  // Every word decodes to a finite number that encodes back to the same word, but for the
  // two zero and two codes' aliases.
  for (uint32_t w = 0; w < 0x80000000u; w += 0x10001) {
    const float f = DecodeFloat(w);
    ASSERT_TRUE(std::isfinite(f)) << std::hex << w;
    const Word back = EncodeFloat(f);
    // Values are compared, not words, since an alias encodes back to a different word.
    EXPECT_EQ(DecodeFloat(back), f) << std::hex << w;
  }
}

}  // namespace
}  // namespace vm
