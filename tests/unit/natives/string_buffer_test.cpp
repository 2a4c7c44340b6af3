// ZvStringBuffer run by programs: every method, texts from the image and from the heap, the
// number formats, the errors, and concatenations while the collector moves every chunk.
#include <gtest/gtest.h>

#include <string>

#include "support/code_builder.h"
#include "support/gc_stress.h"
#include "support/run_capture.h"

namespace {

using testing_support::Code;
using testing_support::MainOnlyImage;
using testing_support::RunImage;
using Op = vm::Op;

constexpr uint8_t kBuffer = 20;
// Strings of the test images.
const std::vector<std::string> kStrings = {"Hello", ", ", "AB", "", "\xE9t\xE9"};
constexpr uint8_t kHello = 0, kComma = 1, kAB = 2, kEmpty = 3, kAccented = 4;

TEST(StringBuffer, EveryMethodOnImageAndHeapTexts) {
  Code c;
  c.printer_to_local0();
  // Method 0 makes the receiver the empty text; method 9 measures it.
  c.new_object(0x1400).op(Op::dup).native(kBuffer, 0).astore(1);
  c.aload(1).native(kBuffer, 9).print_top(2);
  // Method 1 copies an image text into the receiver and pushes the receiver.
  c.aload(1).ldc(kHello).native(kBuffer, 1).print_top(1);
  // Concatenations build new texts and leave the receiver as it was.
  c.aload(1).ldc(kComma).native(kBuffer, 2).push_int(-5).native(kBuffer, 3);
  c.push_int('!').native(kBuffer, 4).print_top(1);
  c.aload(1).print_top(1);
  // Both integer forms of -5, and the smallest integer.
  c.aload(1).sipush(-5).native(kBuffer, 3).print_top(1);
  c.aload(1).op(Op::iconst_1).push_int(30).op(Op::ishl).native(kBuffer, 3).print_top(1);
  // The character 0 appends nothing.
  c.aload(1).push_int(0).native(kBuffer, 4).print_top(1);
  // Method 7: characters by index; the terminator reads 0; 0xE9 is sign-extended.
  c.ldc(kAB).push_int(1).native(kBuffer, 7).print_top(2);
  c.ldc(kAB).push_int(2).native(kBuffer, 7).print_top(2);
  c.ldc(kAccented).push_int(0).native(kBuffer, 7).print_top(2);
  // Method 8 copies T0; T1 need only be a reference.
  c.aload(1).ldc(kAB).native(kBuffer, 8).print_top(1);
  // Method 9 on an image text and on a heap text.
  c.ldc(kHello).native(kBuffer, 9).print_top(2);
  c.ldc(kHello).ldc(kComma).native(kBuffer, 2).native(kBuffer, 9).print_top(2);
  // Methods 5 and 200 leave the stack as it was: the receiver is printed.
  c.aload(1).native(kBuffer, 5).print_top(1);
  c.aload(1).native(kBuffer, 200).print_top(1);
  // Method 1 from a heap text, and from the receiver's own text.
  c.aload(1).aload(1).ldc(kComma).native(kBuffer, 2).native(kBuffer, 1).op(Op::pop);
  c.aload(1).aload(1).native(kBuffer, 1).print_top(1);
  // Method 0 empties a receiver that held text.
  c.aload(1).native(kBuffer, 0).aload(1).native(kBuffer, 9).print_top(2);
  c.op(Op::return_);

  const auto run = RunImage(MainOnlyImage(c, 3, kStrings));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "0\n"
            "Hello\n"
            "Hello, -5!\n"
            "Hello\n"
            "Hello-5\n"
            "Hello-1073741824\n"
            "Hello\n"
            "66\n"
            "0\n"
            "-23\n"
            "AB\n"
            "5\n"
            "7\n"
            "Hello\n"
            "Hello\n"
            "Hello, \n"
            "0\n");
}

TEST(StringBuffer, FloatsAppendTheirShortestFixedText) {
  struct Case {
    int32_t numerator, denominator;
    const char* text;
  };
  const Case cases[] = {
      {305, 100, "3.05"}, {2, 1, "2"},   {1, 2, "0.5"},        {81, 8, "10.125"},
      {-9, 4, "-2.25"},   {3, 2, "1.5"}, {100, 1, "100"},      {1, 1000, "0.001"},
      {-1, 2, "-0.5"},    {0, 1, "0"},   {-1, 3, "-0.333333"},
  };
  Code c;
  c.printer_to_local0();
  std::string expected;
  for (const Case& k : cases) {
    c.ldc(kEmpty).push_ratio(k.numerator, k.denominator).native(kBuffer, 6).print_top(1);
    expected += std::string(k.text) + "\n";
  }
  // 2^31 and 2^60 keep their whole integer part: (-2^30) * (-2.0) and (2^30)^2.
  auto minus_two_to_30 = [&] { c.op(Op::iconst_1).push_int(30).op(Op::ishl).op(Op::i2f); };
  c.ldc(kEmpty);
  minus_two_to_30();
  c.push_ratio(-2, 1).op(Op::fmul).native(kBuffer, 6).print_top(1);
  c.ldc(kEmpty);
  minus_two_to_30();
  minus_two_to_30();
  c.op(Op::fmul).native(kBuffer, 6).print_top(1);
  c.op(Op::return_);
  expected += "2147483648\n1152921504606846976\n";

  const auto run = RunImage(MainOnlyImage(c, 1, kStrings));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST(StringBuffer, BadOperandsEndTheRun) {
  struct Case {
    const char* what;
    Code code;
    std::string out;
    std::string err;
  };
  const std::string illegal_out = "Zorvik error: VM: illegal reference\n";
  const std::string illegal_err = "[Zorvik] VM: illegal reference\n";
  Case cases[] = {
      {"index past the terminator", Code().ldc(kAB).push_int(3).native(kBuffer, 7), illegal_out,
       illegal_err},
      {"negative index", Code().ldc(kAB).push_int(-1).native(kBuffer, 7), illegal_out, illegal_err},
      {"image text as receiver of a copy", Code().ldc(kHello).ldc(kAB).native(kBuffer, 1),
       illegal_out, illegal_err},
      {"image text emptied", Code().ldc(kHello).native(kBuffer, 0), illegal_out, illegal_err},
      {"null text", Code().ldc(kHello).op(Op::aconst_null).native(kBuffer, 2), "",
       "[Zorvik] FATAL ERROR: vm illegal reference\n"},
      {"integer receiver", Code().push_int(7).ldc(kAB).native(kBuffer, 8), "",
       "[Zorvik] FATAL ERROR: vm illegal reference\n"},
      {"missing arguments", Code().native(kBuffer, 2), "",
       "[Zorvik] FATAL ERROR: stack underrun\n"},
      // Doubling a text until it cannot fit: the size is not cut to 16 bits.
      {"text beyond the heap",
       Code().ldc(kHello).label("again").op(Op::dup).native(kBuffer, 2).branch(Op::goto_, "again"),
       "", "[Zorvik] ERROR: heap out of memory\n"},
  };
  for (Case& k : cases) {
    k.code.op(Op::return_);
    const auto run = RunImage(MainOnlyImage(k.code, 0, kStrings));
    EXPECT_EQ(run.status, 1) << k.what;
    EXPECT_EQ(run.out, k.out) << k.what;
    EXPECT_EQ(run.err, k.err) << k.what;
  }
}

// Builds "0123...99" one number at a time while every allocation collects and compacts. Each
// receiver has a text older than itself that dies just before the concatenation, so the
// collection inside it moves the receiver: a stale address would show in the text.
TEST(StringBuffer, ConcatenationsSurviveCollectionsThatMoveTheirTexts) {
  Code c;
  c.printer_to_local0();
  c.ldc(kEmpty).astore(1).push_int(0).op(Op::istore_2).op(Op::aconst_null).astore(4);
  c.label("loop");
  c.ldc(kHello).ldc(kComma).native(kBuffer, 2).astore(5);  // will be older than the next text
  c.op(Op::aconst_null).astore(4);                         // dies: older than local 1's text
  c.aload(1).op(Op::iload_2).native(kBuffer, 3).astore(1);
  c.aload(5).astore(4);
  // A copy into a buffer object, through Resize.
  c.new_object(0x1400).op(Op::dup).aload(1).native(kBuffer, 1).op(Op::pop).astore(3);
  c.iinc(2, 1).op(Op::iload_2).push_int(100).branch(Op::if_icmplt, "loop");
  c.aload(1).print_top(1).aload(3).native(kBuffer, 9).print_top(2).op(Op::return_);

  std::string expected;
  for (int i = 0; i < 100; ++i)
    expected += std::to_string(i);
  const std::string expected_out = expected + "\n" + std::to_string(expected.size()) + "\n";

  const auto plain = RunImage(MainOnlyImage(c, 6, kStrings));
  EXPECT_EQ(plain.out, expected_out) << plain.err;
  testing_support::GcStressScope stress;
  const auto stressed = RunImage(MainOnlyImage(c, 6, kStrings));
  EXPECT_EQ(stressed.status, 0) << stressed.err;
  EXPECT_EQ(stressed.out, expected_out);
}

}  // namespace
