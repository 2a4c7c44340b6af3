// The two number models on the same code: a device image keeps its 31-bit words and float form,
// an image with Java's numbers (.numbers java) has Java's ints and IEEE floats; and what only
// the Java model has fails cleanly where its operands are bad.
#include <gtest/gtest.h>

#include <string>

#include "asm/assembler.h"
#include "support/run_capture.h"

namespace {

// A program that runs `body` (which leaves one word) and prints the word as eight hex digits:
// the digits come from shifts and masks that mean the same on both models for these values.
std::string Program(bool java, const std::string& body) {
  return std::string(java ? ".numbers java\n" : "") + R"(
.class Main
.method digits class=Main id=1 args=2 locals=3
    bipush 28
    istore_2
next:
    aload_0
    iload_1
    iload_2
    iushr
    bipush 15
    iand
    dup
    bipush 10
    if_icmplt digit
    bipush 39
    iadd
digit:
    bipush 48
    iadd
    invokevirtual native 18:6
    iinc 2 -4
    iload_2
    ifge next
    return
.method main class=Main id=0 args=0 locals=1
    new native 18
    astore_0
    aload_0
)" + body +
         R"(
    invokestatic digits
    return
)";
}

std::string Output(bool java, const std::string& body) {
  const auto run = testing_support::RunBytes(tools::Assemble(Program(java, body)));
  EXPECT_EQ(run.status, 0) << body << "\n" << run.err;
  return run.out;
}

TEST(NumberModels, TheSameCodeMeansWhatEachModelSays) {
  struct Case {
    const char* body;
    const char* device;  // the word as the device's code sees it (iushr decodes 31-bit words)
    const char* java;
  };
  const Case cases[] = {
      // 0x3FFFFFFF + 1 wraps to -2^30 in 31 bits; in 32 it is 2^30.
      {"iconst_1\n bipush 30\n ishl\n iconst_1\n isub\n iconst_1\n iadd", "c0000000", "40000000"},
      // 1 << 31 keeps 31 bits on the device; Java's int has the sign bit.
      {"iconst_1\n bipush 31\n ishl", "00000000", "80000000"},
      // A shift count of 33: the device shifts everything out, Java takes it modulo 32.
      {"iconst_1\n bipush 33\n ishl", "00000000", "00000002"},
      {"iconst_m1\n bipush 33\n iushr", "00000000", "7fffffff"},
      // 50000 * 50000 = 2500000000 wraps at 31 bits or at 32.
      {"sipush 25000\n iconst_2\n imul\n dup\n imul", "1502f900", "9502f900"},
      // The device does not narrow; Java sign-extends a byte.
      {"sipush 200\n i2b", "000000c8", "ffffffc8"},
      // 2.0 has a code of its own in the device's float word; Java keeps the IEEE pattern.
      {"fconst_2", "20000000", "40000000"},
      // 3.0 * 3.0 on both: the device's word drops the top exponent bit.
      {"fconst_1\n fconst_2\n fadd\n dup\n fmul", "01100000", "41100000"},
      // A float beyond 2^31 converts to the largest int, whose successor wraps to 0 in 31 bits.
      {"sipush 32767\n i2f\n dup\n fmul\n fconst_2\n fmul\n fconst_2\n fmul\n f2i\n iconst_1\n"
       " iadd",
       "00000000", "80000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Output(false, c.body), c.device) << "device: " << c.body;
    EXPECT_EQ(Output(true, c.body), c.java) << "java: " << c.body;
  }
}

// What goes wrong in a Java-model image ends the run with the device's errors.
TEST(NumberModels, JavaFormsFailWithTheDevicesErrors) {
  struct Case {
    const char* body;
    const char* err;
  };
  const Case cases[] = {
      {"lconst_1\n lconst_0\n ldiv\n l2i", "[Zorvik] VM: division by zero\n"},
      {"lconst_1\n lconst_0\n lrem\n l2i", "[Zorvik] FATAL ERROR: VM division by zero\n"},
      {"iconst_2\n newarray long\n iconst_2\n laload\n l2i",
       "[Zorvik] VM: illegal reference: index 2 outside an array of length 2\n"},
      {"iconst_1\n newarray double\n iconst_m1\n dconst_1\n dastore\n iconst_0",
       "[Zorvik] VM: illegal reference: index -1 outside an array of length 1\n"},
      {"ldc_w 0x8005", "[Zorvik] IMAGE: not a valid program image\n"},
      {"ldc2_w 0", "[Zorvik] IMAGE: not a valid program image\n"},
      // Kind 3 names nothing.
      {".bytes 178 0xC0 0x00", "[Zorvik] IMAGE: not a valid program image\n"},
      // jsr cannot be typed, so an image holding it does not load.
      {".bytes 168 0 3", "[Zorvik] IMAGE: not a valid program image\n"},
      // An instruction the model leaves out ends the run where it stands.
      {"athrow", "[Zorvik] VM: unsupported opcode 191\n"},
  };
  for (const Case& c : cases) {
    const auto run = testing_support::RunBytes(tools::Assemble(Program(true, c.body)));
    EXPECT_EQ(run.status, 1) << c.body;
    EXPECT_EQ(run.out, "") << c.body;
    EXPECT_EQ(run.err, c.err) << c.body;
  }
}

}  // namespace
