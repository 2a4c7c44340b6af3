// ZvStringBuffer run by programs built in memory: bad operands, and concatenations while the
// collector moves every chunk. Every method's behaviour is in tests/programs/string_buffer.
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
const std::vector<std::string> kStrings = {"Hello", ", ", "AB", ""};
constexpr uint8_t kHello = 0, kComma = 1, kAB = 2, kEmpty = 3;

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
       "[Zorvik] VM: illegal reference: index 3 outside a text of length 2\n"},
      {"negative index", Code().ldc(kAB).push_int(-1).native(kBuffer, 7), illegal_out,
       "[Zorvik] VM: illegal reference: index -1 outside a text of length 2\n"},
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
