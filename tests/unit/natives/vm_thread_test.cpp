// VM threads run by programs built in memory: sleep timing, two threads sharing statics, a vector
// and the collector, teardown stopping threads that would run for ever, and a message box that
// lets other threads run. The start and end lines, ignored starts and errors inside a thread are
// in tests/programs/threads.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "support/code_builder.h"
#include "support/gc_stress.h"
#include "support/run_capture.h"
#include "vm/errors.h"

namespace {

using testing_support::Code;
using testing_support::RunImage;
using Op = vm::Op;

constexpr uint8_t kThread = 22;
constexpr uint8_t kVector = 21;
constexpr uint8_t kBuffer = 20;
constexpr uint16_t kTargetClass = 0x0100;  // class 1, one field
const std::string kBegin = "On thread begin----------------\n";
const std::string kEnd = "On thread end----------------\n";

// Class 0 holds main (method 0), class 1 the run method (method 1), found through the one
// interface group under the thread-start key.
tools::ImageDef ThreadImage(const Code& main, int8_t main_locals, const Code& run,
                            int8_t run_locals, std::vector<std::string> strings = {}) {
  tools::ImageDef image;
  image.classes = {{0, 0}, {0, 1}};
  tools::MethodDef main_method{.id = 0, .class_id = 0, .locals = main_locals};
  main_method.code = main.bytes();
  tools::MethodDef run_method{.id = 1, .class_id = 1, .args = 1, .locals = run_locals};
  run_method.code = run.bytes();
  image.methods = {main_method, run_method};
  image.groups = {{.tag = 0, .subgroups = {{.tag = 0, .entries = {{0x1801, 1}}}}}};
  image.strings = std::move(strings);
  return image;
}

// Thread object in local t for a new target in local t + 1 (its field 0 set to field).
Code& CreateThread(Code& c, uint8_t t, int32_t field) {
  c.new_object(kTargetClass).astore(t + 1).aload(t + 1).push_int(field).putfield(0);
  return c.new_object(0x1600).astore(t).aload(t).aload(t + 1).native(kThread, 1);
}
Code& StartThread(Code& c, uint8_t t) {
  return c.aload(t).native(kThread, 2);
}
Code& Sleep(Code& c, int32_t ms) {
  return c.op(Op::aconst_null).push_int(ms).native(kThread, 3);
}
// Sleeps a millisecond at a time until static n holds the value.
Code& WaitForStatic(Code& c, uint16_t n, int32_t value, const std::string& name) {
  c.label(name).getstatic(n).push_int(value).branch(Op::if_icmpeq, name + "_done");
  Sleep(c, 1).branch(Op::goto_, name);
  return c.label(name + "_done");
}

// A sleep moves the run's clock on by the time slept (a sleep of 0 only lets others run); the
// clock then reads where the sleep ended.
TEST(VmThread, SleepPausesTheCallingThread) {
  for (const int32_t ms : {0, 60, 1000}) {
    Code main;
    main.printer_to_local0();
    Sleep(main, ms);
    main.aload(0).op(Op::aconst_null).native(23, 10).native(0x12, 2).op(Op::return_);
    const auto run = RunImage(ThreadImage(main, 1, Code().op(Op::return_), 1));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(ms) + "\n");
  }
}

// Two threads each bump static 0, append their own text to the vector in static 1 every 16th
// round (small integers would do too, but the collector takes them for handles and keeps the
// garbage they happen to name), and make a
// garbage text every round (or every 16th), so collections happen while both run. Each keeps a text
// of its own in local 2 across all of it (only its stack names it) and adds its length to static 3
// at the end; static 2 counts the threads done.
enum class Garbage { EveryRound, Every16thRound };

tools::ImageDef SharedWorkImage(int32_t rounds, Garbage garbage) {
  Code run;
  run.ldc(1).ldc(2).native(kBuffer, 2).astore(2);
  run.push_int(0).op(Op::istore_1);
  run.label("loop");
  run.getstatic(0).op(Op::iconst_1).op(Op::iadd).putstatic(0);
  run.op(Op::iload_1).push_int(15).op(Op::iand).branch(Op::ifne, "no_append");
  run.getstatic(1).aload(2).native(kVector, 1);
  if (garbage == Garbage::Every16thRound) run.ldc(1).ldc(2).native(kBuffer, 2).op(Op::pop);
  run.label("no_append");
  if (garbage == Garbage::EveryRound) run.ldc(1).ldc(2).native(kBuffer, 2).op(Op::pop);
  run.iinc(1, 1).op(Op::iload_1);
  run.op16(Op::sipush, static_cast<uint16_t>(rounds)).branch(Op::if_icmplt, "loop");
  run.getstatic(3).aload(2).native(kBuffer, 9).op(Op::iadd).putstatic(3);
  run.getstatic(2).op(Op::iconst_1).op(Op::iadd).putstatic(2).op(Op::return_);

  Code main;
  main.printer_to_local0();
  main.new_object(0x1500).op(Op::dup).native(kVector, 0).putstatic(1);
  CreateThread(main, 1, 0);
  CreateThread(main, 3, 0);
  StartThread(main, 1);
  StartThread(main, 3);
  WaitForStatic(main, 2, 2, "wait");
  main.getstatic(0).print_top(2);
  main.getstatic(1).native(kVector, 2).print_top(2);
  main.getstatic(3).print_top(2).op(Op::return_);
  return ThreadImage(main, 5, run, 3, {"", "thread-", "text"});
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

void ExpectSharedWorkTotals(int32_t rounds, Garbage garbage) {
  const auto run = RunImage(SharedWorkImage(rounds, garbage));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Count(run.out, kBegin), 2u);
  EXPECT_EQ(Count(run.out, kEnd), 2u);
  const std::string totals =
      std::to_string(2 * rounds) + "\n" + std::to_string(2 * ((rounds + 15) / 16)) + "\n" + "22\n";
  ASSERT_GE(run.out.size(), totals.size());
  EXPECT_EQ(run.out.substr(run.out.size() - totals.size()), totals) << run.out;
}

TEST(VmThread, TwoThreadsShareStaticsAndAVectorUnderCollections) {
  // Enough rounds for both threads to pass several safe points and collections.
  ExpectSharedWorkTotals(30000, Garbage::EveryRound);
}

TEST(VmThreadGcStress, TwoThreadsShareStaticsAndAVector) {
  testing_support::GcStressScope stress;
  // Past one safe-point interval, with fewer allocations: each one collects here.
  ExpectSharedWorkTotals(4500, Garbage::Every16thRound);
}

TEST(VmThread, TeardownStopsThreadsThatRunOrSleepForEver) {
  // The target's field picks the run method's way of never ending.
  Code run;
  run.aload(0).getfield(0).branch(Op::ifne, "sleep");
  run.label("spin").branch(Op::goto_, "spin");
  run.label("sleep");
  Sleep(run, 0x3FFFFFFF).branch(Op::goto_, "sleep");

  Code main;
  CreateThread(main, 0, 0);
  CreateThread(main, 2, 1);
  StartThread(main, 0);
  StartThread(main, 2);
  Sleep(main, 20).op(Op::return_);

  const auto begin = std::chrono::steady_clock::now();
  const auto result = RunImage(ThreadImage(main, 4, run, 1));
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Count(result.out, kEnd), 0u);
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

// A loop whose body is one element store runs as one fused instruction, but each of its turns
// still counts towards the next safe point: the other thread gets as many turns while it runs
// (counted in static 0) as when a nop after each piece keeps the loop's instructions apart.
TEST(VmThread, AFusedStoreLoopPausesAtTheSafePointsOfItsInstructions) {
  Code run;
  run.label("spin").getstatic(0).op(Op::iconst_1).op(Op::iadd).putstatic(0);
  run.getstatic(1).branch(Op::ifeq, "spin").op(Op::return_);
  const auto program = [&](bool fused) {
    Code main;
    main.printer_to_local0();
    CreateThread(main, 1, 0);
    StartThread(main, 1);
    main.push_int(20000).op(Op::newarray).u8(8).astore(3).push_int(0).op(Op::istore).u8(4);
    main.label("loop").aload(3).op(Op::iload).u8(4).op(Op::iconst_1).op(Op::bastore);
    if (!fused) main.op(Op::nop);
    main.iinc(4, 1).op(Op::iload).u8(4).push_int(20000).branch(Op::if_icmplt, "loop");
    if (!fused) main.op(Op::nop);
    main.getstatic(0).print_top(2).op(Op::iconst_1).putstatic(1).op(Op::return_);
    return RunImage(ThreadImage(main, 5, run, 1));
  };
  const auto fused = program(true);
  const auto plain = program(false);
  EXPECT_EQ(fused.status, 0) << fused.err;
  EXPECT_EQ(fused.out, plain.out);
  // The other thread had turns while the loop ran.
  EXPECT_EQ(fused.out.find(kBegin + "0\n"), std::string::npos) << fused.out;
}

// While main's box is open the thread has been calling the same print stream, which records the
// thread's stack in the shared native; main's call must still finish on its own stack.
TEST(VmThread, AMessageBoxDoesNotDisturbOtherThreadsCalls) {
  Code run;
  run.new_object(0x1200).astore(1);
  run.label("loop").aload(1).native(0x12, 0);
  run.getstatic(1).branch(Op::ifeq, "loop");
  run.op(Op::iconst_1).putstatic(0).op(Op::return_);

  Code main;
  main.printer_to_local0();
  CreateThread(main, 1, 0);
  StartThread(main, 1);
  Sleep(main, 5);
  main.ldc(0).print_top(1);
  main.op(Op::iconst_1).putstatic(1);
  WaitForStatic(main, 0, 1, "wait");
  main.ldc(1).print_top(1).op(Op::return_);

  const auto result = RunImage(ThreadImage(main, 3, run, 2, {"x", "done"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBegin + "Max locals: 0\nx\n" + kEnd + "done\n");
}

}  // namespace
