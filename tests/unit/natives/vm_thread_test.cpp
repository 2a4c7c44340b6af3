// VM threads run by programs: the start and end lines, the target as local 0, starts that are
// ignored, sleeping, two threads sharing statics, a vector and the collector, fatal errors inside
// a thread, and teardown stopping threads that would run for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "shell/run_image.h"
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
// interface group under the thread-start key. Further methods pad the table.
tools::ImageDef ThreadImage(const Code& main, int8_t main_locals, const Code& run,
                            int8_t run_locals, std::vector<std::string> strings = {},
                            std::vector<tools::MethodDef> more = {}) {
  tools::ImageDef image;
  image.classes = {{0, 0}, {0, 1}};
  tools::MethodDef main_method{.id = 0, .class_id = 0, .locals = main_locals};
  main_method.code = main.bytes();
  tools::MethodDef run_method{.id = 1, .class_id = 1, .args = 1, .locals = run_locals};
  run_method.code = run.bytes();
  image.methods = {main_method, run_method};
  image.methods.insert(image.methods.end(), more.begin(), more.end());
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

// The run method prints its target's field 0 (the target is local 0) and bumps static 0.
Code PrintFieldAndSignal() {
  Code run;
  run.new_object(0x1200).aload(0).getfield(0).native(0x12, 2);
  run.getstatic(0).op(Op::iconst_1).op(Op::iadd).putstatic(0).op(Op::return_);
  return run;
}

TEST(VmThread, RunsTheTargetsRunMethodBetweenBeginAndEndLines) {
  Code main;
  main.printer_to_local0();
  CreateThread(main, 1, 42);
  StartThread(main, 1);
  WaitForStatic(main, 0, 1, "wait");
  main.ldc(0).print_top(1).op(Op::return_);

  // "Max locals" reads method 3's local count; 0 when there is no method 3.
  tools::MethodDef pad{.id = 9, .class_id = 0, .locals = 7};
  pad.code = {177};
  const struct {
    std::vector<tools::MethodDef> more;
    std::string locals_line;
  } cases[] = {
      {{}, "Max locals: 0\n"},
      {{pad, pad}, "Max locals: 7\n"},
  };
  for (const auto& k : cases) {
    const auto run =
        RunImage(ThreadImage(main, 3, PrintFieldAndSignal(), 1, {"main done"}, k.more));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kBegin + k.locals_line + "42\n" + kEnd + "main done\n");
    EXPECT_EQ(run.err, "[ZvPrint] 42\n[ZvPrint] main done\n");
  }
}

TEST(VmThread, StartsThatAreIgnored) {
  Code main;
  main.printer_to_local0();
  // A thread object that method 1 never saw, and an object of another class.
  main.new_object(0x1600).native(kThread, 2);
  main.new_object(0x1400).native(kThread, 2);
  // Created but never started.
  CreateThread(main, 3, 1);
  // Started twice: the second start does nothing.
  CreateThread(main, 1, 2);
  StartThread(main, 1);
  StartThread(main, 1);
  WaitForStatic(main, 0, 1, "wait");
  Sleep(main, 20);
  main.getstatic(0).print_top(2);
  // Methods 0 and 4 leave the stack as it was.
  main.push_int(5).native(kThread, 0).native(kThread, 4).print_top(2).op(Op::return_);

  const auto run = RunImage(ThreadImage(main, 5, PrintFieldAndSignal(), 1));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kBegin + "Max locals: 0\n2\n" + kEnd + "1\n5\n");
}

TEST(VmThread, SleepPausesTheCallingThread) {
  const struct {
    int32_t ms;
    int min_ms;
  } cases[] = {{0, 0}, {60, 60}};
  for (const auto& k : cases) {
    Code main;
    Sleep(main, k.ms).op(Op::return_);
    const auto begin = std::chrono::steady_clock::now();
    const auto run = RunImage(ThreadImage(main, 0, Code().op(Op::return_), 1));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - begin)
                             .count();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(elapsed, k.min_ms);
    EXPECT_LT(elapsed, k.min_ms + 3000);
  }
}

// Two threads each bump static 0, append to the vector in static 1 every 16th round, and make a
// garbage text every round, so collections happen while both run. Each keeps a text of its own
// in local 2 across all of it (only its stack names it) and adds its length to static 3 at the
// end; static 2 counts the threads done.
tools::ImageDef SharedWorkImage(int32_t rounds) {
  Code run;
  run.ldc(1).ldc(2).native(kBuffer, 2).astore(2);
  run.push_int(0).op(Op::istore_1);
  run.label("loop");
  run.getstatic(0).op(Op::iconst_1).op(Op::iadd).putstatic(0);
  run.op(Op::iload_1).push_int(15).op(Op::iand).branch(Op::ifne, "no_append");
  run.getstatic(1).op(Op::iload_1).native(kVector, 1);
  run.label("no_append");
  run.ldc(1).ldc(2).native(kBuffer, 2).op(Op::pop);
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

void ExpectSharedWorkTotals(int32_t rounds) {
  const auto run = RunImage(SharedWorkImage(rounds));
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
  ExpectSharedWorkTotals(30000);
}

TEST(VmThreadGcStress, TwoThreadsShareStaticsAndAVector) {
  testing_support::GcStressScope stress;
  ExpectSharedWorkTotals(5000);
}

TEST(VmThread, FatalErrorInAThreadEndsTheRun) {
  const std::string division = "Zorvik error: VM: division by zero\n";
  Code divide;
  divide.op(Op::iconst_1).op(Op::iconst_0).op(Op::idiv).op(Op::return_);
  Code sleeping_main, spinning_main;
  for (Code* main : {&sleeping_main, &spinning_main}) {
    CreateThread(*main, 1, 0);
    StartThread(*main, 1);
  }
  WaitForStatic(sleeping_main, 0, 1, "forever").op(Op::return_);
  spinning_main.label("spin").branch(Op::goto_, "spin");

  auto without_run_method = ThreadImage(sleeping_main, 3, divide, 1);
  without_run_method.groups.clear();
  const struct {
    const char* what;
    tools::ImageDef image;
    std::string out;
    std::string err;
  } cases[] = {
      {"main sleeping", ThreadImage(sleeping_main, 3, divide, 1),
       kBegin + "Max locals: 0\n" + division, "[Zorvik] VM: division by zero\n"},
      {"main spinning", ThreadImage(spinning_main, 3, divide, 1),
       kBegin + "Max locals: 0\n" + division, "[Zorvik] VM: division by zero\n"},
      {"no run method", without_run_method,
       kBegin + "Max locals: 0\nZorvik error: IMAGE: not a valid program image\n",
       "[Zorvik] IMAGE: not a valid program image\n"},
  };
  for (const auto& k : cases) {
    const auto run = RunImage(k.image);
    EXPECT_EQ(run.status, 1) << k.what;
    EXPECT_EQ(run.out, k.out) << k.what;
    EXPECT_EQ(run.err, k.err) << k.what;
  }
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

// A message box that stays open a while, so that other threads run while it is shown.
class SlowBoxHost : public natives::Host {
 public:
  void ShowMessage(std::string_view, std::string_view) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
};

// While main's box is open the thread keeps calling the same print stream, which records the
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

  std::string out;
  vm::SetConsoleSink([&](std::string_view text) { out += text; });
  SlowBoxHost host;
  const int status =
      shell::RunImageBytes(tools::WriteImage(ThreadImage(main, 3, run, 2, {"x", "done"})), host);
  vm::SetConsoleSink({});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, kBegin + "Max locals: 0\nx\n" + kEnd + "done\n");
}

}  // namespace
