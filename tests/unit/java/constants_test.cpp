// Int and float constants built from instructions read back exactly, run on the VM.
#include "java/constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "support/run_capture.h"
#include "vm/value.h"

namespace tools::java {
namespace {

using vm::Op;

// main: print(emit()) through the print stream's integer method.
std::string PrintedInt(void (*emit)(CodeBuffer&)) {
  CodeBuffer code;
  code.Emit(Op::aconst_null);
  emit(code);
  code.EmitU16(Op::invokevirtual, 0x1202);
  code.Emit(Op::return_);
  ImageDef image;
  image.classes.push_back({});
  MethodDef m;
  m.locals = 1;
  m.code = code.Finish();
  image.methods.push_back(m);
  return testing_support::RunImage(image).out;
}

TEST(IntConstants, EveryShapeReadsBackAsTheNumber) {
  static int32_t value;
  for (int32_t v :
       {0,          -1,          5,       6,         -128,       127,        128,
        -32768,     32767,       32768,   -32769,    65535,      70000,      -70000,
        0x3FFFFFFF, -0x40000000, 1 << 20, 123456789, -123456789, 0x12345678, 0x7FFF8000 >> 1,
        0x1FFFF}) {
    value = v;
    SCOPED_TRACE(v);
    EXPECT_EQ(PrintedInt([](CodeBuffer& c) { EmitIntConstant(c, value); }),
              std::to_string(v) + "\n");
  }
}

TEST(IntConstants, JavaIntsBeyond31BitsWrapLikeTheRuntimeArithmetic) {
  EXPECT_EQ(WrapTo31Bits(0x7FFFFFFF), -1);
  EXPECT_EQ(WrapTo31Bits(0x40000000), -0x40000000);
  EXPECT_EQ(PrintedInt([](CodeBuffer& c) { EmitIntConstant(c, 0x7FFFFFFF); }), "-1\n");
}

TEST(IntConstants, ShortFormsStayShort) {
  const auto size = [](int32_t v) {
    CodeBuffer c;
    EmitIntConstant(c, v);
    return c.Size();
  };
  EXPECT_EQ(size(3), 1u);
  EXPECT_EQ(size(100), 2u);
  EXPECT_EQ(size(1000), 3u);
  EXPECT_EQ(size(0xFFFF), 4u);      // all ones shifted right
  EXPECT_EQ(size(70000), 6u);       // 4375 << 4
  EXPECT_EQ(size(123456789), 10u);  // halves
}

// Stores the float in an int-element array with fastore and prints the word iaload reads: the
// full single-precision pattern, printed as the integer that word decodes to.
std::string Bits(float f) {
  return std::to_string(vm::DecodeInt(std::bit_cast<uint32_t>(f))) + "\n";
}

std::string PrintedFloatBits(float f) {
  static float value;
  value = f;
  return PrintedInt([](CodeBuffer& c) {
    c.Emit(Op::iconst_1);
    c.EmitU8(Op::newarray, 10);
    c.Emit(Op::dup);
    c.Emit(Op::iconst_0);
    EmitFloatConstant(c, value);
    c.Emit(Op::fastore);
    c.Emit(Op::iconst_0);
    c.Emit(Op::iaload);
  });
}

TEST(FloatConstants, AreExactWithinTheRuntimeRange) {
  for (float f : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f, 0.1f, -3.75f, 1234.5678f, 3e9f,
                  1e-15f, 1.5e19f, 16777215.0f, 0.333333343f}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(PrintedFloatBits(f), Bits(f));
  }
}

TEST(FloatConstants, OutsideTheRangeBecomeWhatTheRuntimeHolds) {
  const float largest = vm::DecodeFloat(vm::kFloatMaxMagnitude);
  EXPECT_EQ(PrintedFloatBits(1e30f), Bits(largest));
  EXPECT_EQ(PrintedFloatBits(1e-30f), "0\n");
}

}  // namespace
}  // namespace tools::java
