// ZvVector run by programs: every method, growth from 11 to 14 words, exact word comparisons,
// bad indexes, and the storage and its elements kept alive by the vector alone.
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
// Prints count, then every element on one line each (local 2 is the index).
Code& PrintAll(Code& c, const std::string& name) {
  c.aload(1).native(kVector, 2).print_top(2);
  c.push_int(0).op(Op::istore_2).branch(Op::goto_, name + "_test");
  c.label(name + "_body").aload(1).op(Op::iload_2).native(kVector, 3).print_top(2).iinc(2, 1);
  c.label(name + "_test").op(Op::iload_2).aload(1).native(kVector, 2);
  return c.branch(Op::if_icmplt, name + "_body");
}

TEST(Vector, FreshVectorAndGrowthFromElevenToFourteenWords) {
  Code c;
  c.printer_to_local0();
  NewVectorToLocal1(c);
  // count, empty, capacity, last element of an empty vector
  for (uint8_t m : {2, 4, 11, 5})
    c.aload(1).native(kVector, m).print_top(2);
  Append(c, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  c.aload(1).native(kVector, 11).print_top(2);  // ten elements fit: still 11
  Append(c, {20});
  c.aload(1).native(kVector, 11).print_top(2);  // the eleventh grows the storage to 14
  c.aload(1).native(kVector, 4).print_top(2);
  c.aload(1).native(kVector, 5).print_top(2);
  PrintAll(c, "all").op(Op::return_);

  const auto run = RunImage(MainOnlyImage(c, 3));
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected = "0\n1\n11\n0\n11\n14\n0\n20\n11\n";
  for (int v = 10; v <= 20; ++v)
    expected += std::to_string(v) + "\n";
  EXPECT_EQ(run.out, expected);
}

TEST(Vector, RemovingSearchingAndClearing) {
  Code c;
  c.printer_to_local0();
  NewVectorToLocal1(c);
  Append(c, {5, 6, 7});
  c.aload(1).push_int(0).native(kVector, 6);  // remove index 0
  PrintAll(c, "a");
  c.aload(1).native(kVector, 7);  // new empty storage
  Append(c, {5, 6, 7});
  c.aload(1).push_int(5).native(kVector, 10);  // remove the value 5
  PrintAll(c, "b");
  c.aload(1).native(kVector, 7);
  Append(c, {5, 6, 5, 7});
  c.aload(1).push_int(5).native(kVector, 10);  // only the first 5 goes
  c.aload(1).push_int(7).native(kVector, 10);  // the last element
  c.aload(1).push_int(9).native(kVector, 10);  // no match: nothing happens
  c.aload(1).push_int(1).native(kVector, 6);   // remove the last index
  PrintAll(c, "c");
  // Method 9 pushes element 0 and removes both words; 12 and above do nothing.
  c.aload(1).push_int(99).native(kVector, 9).print_top(2);
  c.aload(1).native(kVector, 12).native(kVector, 2).print_top(2);
  c.op(Op::return_);

  const auto run = RunImage(MainOnlyImage(c, 3));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2\n6\n7\n"
            "2\n6\n7\n"
            "1\n6\n"
            "6\n"
            "1\n");
}

TEST(Vector, ComparisonsAreWordExact) {
  Code c;
  c.printer_to_local0();
  NewVectorToLocal1(c);
  c.aload(1).op(Op::iconst_m1).native(kVector, 1);               // -1 as 0xFFFFFFFF
  c.aload(1).sipush(-1).native(kVector, 8).print_top(2);         // 0x7FFFFFFF: not found
  c.aload(1).op(Op::iconst_m1).native(kVector, 8).print_top(2);  // found
  c.aload(1).sipush(-1).native(kVector, 10);                     // removes nothing
  c.aload(1).native(kVector, 2).print_top(2);
  c.op(Op::return_);
  const auto run = RunImage(MainOnlyImage(c, 2));
  EXPECT_EQ(run.out, "0\n1\n1\n") << run.err;
}

TEST(Vector, BadIndexesAndOperandsEndTheRun) {
  struct Case {
    const char* what;
    std::function<void(Code&)> body;
    std::string err;
  };
  const std::string illegal = "[Zorvik] VM: illegal reference\n";
  const Case cases[] = {
      {"read past the end", [](Code& c) { c.aload(1).push_int(3).native(kVector, 3); }, illegal},
      {"negative read", [](Code& c) { c.aload(1).push_int(-1).native(kVector, 3); }, illegal},
      {"remove past the end", [](Code& c) { c.aload(1).push_int(3).native(kVector, 6); }, illegal},
      {"first of empty",
       [](Code& c) { c.aload(1).native(kVector, 7).aload(1).push_int(0).native(kVector, 9); },
       illegal},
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
