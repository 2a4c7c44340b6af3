// ZvVector run by programs built in memory: bad indexes and operands, and the storage and its
// elements kept alive by the vector alone. Every method's behaviour is in tests/programs/vector.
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

constexpr uint8_t kVector = 21;
constexpr uint8_t kBuffer = 20;

// A fresh vector with new storage, in local 1.
Code& NewVectorToLocal1(Code& c) {
  return c.new_object(0x1500).op(Op::dup).native(kVector, 0).astore(1);
}
// Appends the values to the vector in local 1.
Code& Append(Code& c, std::initializer_list<int32_t> values) {
  for (int32_t v : values)
    c.aload(1).push_int(v).native(kVector, 1);
  return c;
}
TEST(Vector, BadIndexesAndOperandsEndTheRun) {
  struct Case {
    const char* what;
    std::function<void(Code&)> body;
    std::string err;
  };
  const std::string illegal = "[Zorvik] VM: illegal reference\n";
  const auto outside = [](int index, int size) {
    return "[Zorvik] VM: illegal reference: index " + std::to_string(index) +
           " outside a vector of size " + std::to_string(size) + "\n";
  };
  const Case cases[] = {
      {"read past the end", [](Code& c) { c.aload(1).push_int(3).native(kVector, 3); },
       outside(3, 3)},
      {"negative read", [](Code& c) { c.aload(1).push_int(-1).native(kVector, 3); },
       outside(-1, 3)},
      {"remove past the end", [](Code& c) { c.aload(1).push_int(3).native(kVector, 6); },
       outside(3, 3)},
      {"first of empty",
       [](Code& c) { c.aload(1).native(kVector, 7).aload(1).push_int(0).native(kVector, 9); },
       outside(0, 0)},
      {"vector without storage", [](Code& c) { c.new_object(0x1500).native(kVector, 2); }, illegal},
      {"null vector", [](Code& c) { c.op(Op::aconst_null).native(kVector, 2); },
       "[Zorvik] FATAL ERROR: vm illegal reference\n"},
  };
  for (const Case& k : cases) {
    Code c;
    NewVectorToLocal1(c);
    Append(c, {5, 6, 7});
    k.body(c);
    c.op(Op::return_);
    const auto run = RunImage(MainOnlyImage(c, 2));
    EXPECT_EQ(run.status, 1) << k.what;
    EXPECT_EQ(run.err, k.err) << k.what;
  }
}

// The vector is named only by local 1 and its texts only by the vector. Every allocation
// collects; the texts must all read back.
TEST(Vector, KeepsItsStorageAndElementsAlive) {
  Code c;
  c.printer_to_local0();
  NewVectorToLocal1(c);
  c.push_int(0).op(Op::istore_2);
  c.label("fill");
  c.aload(1).ldc(0).op(Op::iload_2).native(kBuffer, 3);  // pushes a new text "0<i>"
  c.native(kVector, 1);
  c.iinc(2, 1).op(Op::iload_2).push_int(30).branch(Op::if_icmplt, "fill");
  c.push_int(0).op(Op::istore_2);
  c.label("show");
  c.aload(1).op(Op::iload_2).native(kVector, 3).print_top(1);
  c.iinc(2, 1).op(Op::iload_2).push_int(30).branch(Op::if_icmplt, "show");
  c.op(Op::return_);

  std::string expected;
  for (int i = 0; i < 30; ++i)
    expected += "0" + std::to_string(i) + "\n";
  testing_support::GcStressScope stress;
  const auto run = RunImage(MainOnlyImage(c, 3, {"0"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

}  // namespace
