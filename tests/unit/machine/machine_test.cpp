// The machine stepped by hand: what each step ends with, the clock it keeps and where it starts,
// the focus, live input recorded and replayed, runs that repeat to the byte with threads, two
// machines side by side, what differs for a program built from Java, and input script lines that
// do not parse.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "machine/machine.h"
#include "support/run_capture.h"

namespace zorvik {
namespace {

using testing_support::CapturingFrontend;

std::vector<uint8_t> Assemble(const std::string& source) {
  return tools::Assemble(source);
}

// Presents frames for ever; before each present it prints the clock and the key flags.
const char* const kFrameLoop = R"(
.class Main
.method main class=Main id=0 args=0 locals=1
    new native 18
    astore_0
loop:
    aconst_null
    invokevirtual native 23:1
    aload_0
    aconst_null
    invokevirtual native 23:10
    invokevirtual native 18:5
    aload_0
    bipush 32
    invokevirtual native 18:6
    aload_0
    aconst_null
    invokevirtual native 23:8
    invokevirtual native 18:2
    aconst_null
    invokevirtual native 23:2
    goto loop
)";

// Sleeps 50 ms, prints the clock and the key flags, three times over.
const char* const kSleeper = R"(
.class Main
.method main class=Main id=0 args=0 locals=2
    new native 18
    astore_0
    iconst_3
    istore_1
loop:
    aconst_null
    bipush 50
    invokevirtual native 22:3
    aload_0
    aconst_null
    invokevirtual native 23:10
    invokevirtual native 18:5
    aload_0
    bipush 32
    invokevirtual native 18:6
    aload_0
    aconst_null
    invokevirtual native 23:8
    invokevirtual native 18:2
    iinc 1 -1
    iload_1
    ifgt loop
    return
)";

// Main and a thread both count static 0 up 20000 times, each printing it at its own multiples;
// main then yields until the thread is done and prints the total. Which values are printed
// depends on how the two take turns.
const char* const kTwoCounters = R"(
.class Main
.class Task
.group
.subgroup
.entry 0x1801 run

.method main class=Main id=0 args=0 locals=3
    new native 22
    astore_1
    aload_1
    new Task
    invokevirtual native 22:1
    aload_1
    invokevirtual native 22:2
    new native 18
    astore_0
    sipush 20000
    istore_2
loop:
    getstatic 0
    iconst_1
    iadd
    dup
    putstatic 0
    sipush 997
    irem
    ifne skip
    aload_0
    getstatic 0
    invokevirtual native 18:2
skip:
    iinc 2 -1
    iload_2
    ifgt loop
wait:
    getstatic 1
    ifne done
    aconst_null
    iconst_0
    invokevirtual native 22:3
    goto wait
done:
    aload_0
    getstatic 0
    invokevirtual native 18:2
    return

.method run class=Task id=1 args=1 locals=3
    new native 18
    astore_1
    sipush 20000
    istore_2
tloop:
    getstatic 0
    iconst_1
    iadd
    dup
    putstatic 0
    sipush 991
    irem
    ifne tskip
    aload_1
    getstatic 0
    invokevirtual native 18:2
tskip:
    iinc 2 -1
    iload_2
    ifgt tloop
    iconst_1
    putstatic 1
    return
)";

struct Outcome {
  std::string out, err;
  int status = 0;
  std::vector<uint8_t> frame;
  bool operator==(const Outcome&) const = default;
};

Outcome RunToEnd(const std::vector<uint8_t>& image) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  if (machine.Start(image)) {
    while (machine.RunFrame() != Step::kEnded) {
    }
  }
  return {frontend.out, frontend.lines, machine.ExitStatus(),
          std::vector<uint8_t>(machine.Frame(), machine.Frame() + machine.FrameBytes())};
}

TEST(Machine, StepsEndWithAFrameAnIdleIntervalOrTheEnd) {
  CapturingFrontend frontend;
  Machine frames(frontend);
  ASSERT_TRUE(frames.Start(Assemble(kFrameLoop)));
  for (uint32_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(frames.RunFrame(), Step::kFrame);
    EXPECT_EQ(frames.FramesPresented(), n);
  }
  // A frame interval of 20 ms passes between presents.
  EXPECT_EQ(frontend.out, "0 0\n20 0\n40 0\n");

  CapturingFrontend sleeper_frontend;
  Machine sleeper(sleeper_frontend);
  ASSERT_TRUE(sleeper.Start(Assemble(kSleeper)));
  std::vector<Step> steps;
  for (Step s = Step::kIdle; s != Step::kEnded;) {
    s = sleeper.RunFrame();
    steps.push_back(s);
  }
  // While every thread sleeps a step lets at most 20 ms pass: 150 ms of sleeps take 7 idle steps
  // and the one that ends the run.
  EXPECT_EQ(steps.size(), 8u);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::kIdle), 7);
  EXPECT_EQ(sleeper_frontend.out, "50 0\n100 0\n150 0\n");
  EXPECT_EQ(sleeper.ExitStatus(), 0);
  EXPECT_EQ(sleeper.RunFrame(), Step::kEnded);

  // A program that computes without presenting gives its frontend a step now and then.
  CapturingFrontend spin_frontend;
  Machine spin(spin_frontend);
  ASSERT_TRUE(spin.Start(Assemble(
      ".class Main\n.method main class=Main id=0 args=0 locals=0\nloop:\n    goto loop\n")));
  EXPECT_EQ(spin.RunFrame(), Step::kBusy);
  EXPECT_EQ(spin.RunFrame(), Step::kBusy);
  spin.Stop();
  EXPECT_TRUE(spin.Ended());
  EXPECT_EQ(spin.ExitStatus(), 0);
}

// A thread that sleeps 0 ms in a loop is ready again at once, at the same clock and before any
// safe point: its steps still end, each as an idle frame interval (a wait, kept in real time).
TEST(Machine, StepsOfAYieldLoopEnd) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(Assemble(R"(
.class Main
.method main class=Main id=0 args=0 locals=0
loop:
    aconst_null
    iconst_0
    invokevirtual native 22:3
    goto loop
)")));
  for (uint64_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(machine.RunFrame(), Step::kIdle);
    EXPECT_EQ(machine.Now(), n * Machine::kFrameIntervalMs);
  }
  machine.Stop();
  EXPECT_EQ(machine.ExitStatus(), 0);
}

TEST(Machine, WithoutTheFocusEveryFrameTakesLonger) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(Assemble(kFrameLoop)));
  EXPECT_EQ(machine.RunFrame(), Step::kFrame);
  machine.SetFocus(false);
  EXPECT_EQ(machine.RunFrame(), Step::kFrame);
  EXPECT_EQ(machine.RunFrame(), Step::kFrame);
  machine.SetFocus(true);
  EXPECT_EQ(machine.RunFrame(), Step::kFrame);
  EXPECT_EQ(machine.RunFrame(), Step::kFrame);
  // A frame shown without the focus takes 50 ms instead of 20.
  EXPECT_EQ(frontend.out, "0 0\n20 0\n70 0\n120 0\n140 0\n");
}

// Live input between steps, recorded, replays to the same run: keys pressed after frames and
// while the program sleeps without presenting (input points that are not a frame's).
TEST(Machine, RecordedLiveInputReplaysExactly) {
  for (const char* source : {kFrameLoop, kSleeper}) {
    std::vector<std::string> lines;
    CapturingFrontend live_frontend;
    {
      Machine live(live_frontend);
      live.RecordTo([&](const std::string& line) { lines.push_back(line); });
      ASSERT_TRUE(live.Start(Assemble(source)));
      for (int step = 0; step < 7 && !live.Ended(); ++step) {
        if (step == 1) live.PressKey(ControlKeyCode("a"));
        if (step == 2) live.ReleaseKey(ControlKeyCode("a"));
        if (step == 3) live.SetFocus(false);
        if (step == 4) live.PressKey(ControlKeyCode("up"));
        live.RunFrame();
      }
    }
    std::string script;
    for (const auto& line : lines)
      script += line + "\n";
    std::string error;
    auto events = ParseInputScript(script, &error);
    ASSERT_TRUE(events) << error;
    CapturingFrontend replay_frontend;
    Machine replay(replay_frontend);
    replay.PlayScript(*events);
    ASSERT_TRUE(replay.Start(Assemble(source)));
    for (int step = 0; step < 7 && !replay.Ended(); ++step)
      replay.RunFrame();
    EXPECT_EQ(replay_frontend.out, live_frontend.out) << script;
    // The program saw the keys: A while it presents, up after a sleep.
    EXPECT_NE(live_frontend.out.find(source == kFrameLoop ? " 16\n" : " 1\n"), std::string::npos)
        << live_frontend.out;
  }
}

// What differs between a device image and one built from Java (the same program with the
// converter's mark): the print box, which a program built from Java gets only through a receiver
// that is not null (ZvISL.message), and where the runtime's own lines go. A thread prints its
// begin and end lines; main then divides by zero.
TEST(Machine, AProgramBuiltFromJavaPrintsWithoutABoxAndKeepsTheRuntimeOutOfItsOutput) {
  const std::string program = R"(
.class Main
.class Worker
.string hi "hi"
.string box "box"
.group
.subgroup
.entry 0x1801 run
.method main class=Main id=0 args=0 locals=1
    aconst_null
    ldc hi
    invokevirtual native 18:1
    aconst_null
    bipush 7
    invokevirtual native 18:2
    new Main
    ldc box
    invokevirtual native 18:1
    new native 22
    astore_0
    aload_0
    new Worker
    invokevirtual native 22:1
    aload_0
    invokevirtual native 22:2
    aconst_null
    bipush 5
    invokevirtual native 22:3
    iconst_1
    iconst_0
    idiv
    return
.method run class=Worker id=1 args=1 locals=1
    return
)";
  const std::string thread_lines =
      "On thread begin----------------\nMax locals: 0\nOn thread end----------------\n";
  const std::string error_line = "Zorvik error: VM: division by zero\n";
  const struct {
    const char* origin;
    std::string lines, out, runtime;
  } cases[] = {
      {"", "[ZvPrint] hi\n[ZvPrint] 7\n[ZvPrint] box\n", "hi\n7\nbox\n" + thread_lines + error_line,
       ""},
      {".origin java\n", "[ZvPrint] box\n", "hi\n7\nbox\n", thread_lines + error_line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    CapturingFrontend frontend;
    Machine machine(frontend);
    ASSERT_TRUE(machine.Start(Assemble(c.origin + program)));
    for (int step = 0; step < 100 && !machine.Ended(); ++step)
      machine.RunFrame();
    EXPECT_EQ(machine.ExitStatus(), 1);
    // Both end with the fatal error's box.
    EXPECT_EQ(frontend.lines.substr(0, c.lines.size()), c.lines);
    EXPECT_EQ(frontend.lines.substr(c.lines.size()).rfind("[Zorvik] ", 0), 0u) << frontend.lines;
    EXPECT_EQ(frontend.out, c.out);
    EXPECT_EQ(frontend.runtime, c.runtime);
  }
}

// The program's clock starts at the clock start; a saved state keeps it, whatever the machine
// that loads it was given.
TEST(Machine, TheClockStartsAtTheClockStartAndAStateKeepsIt) {
  CapturingFrontend frontend;
  Machine machine(frontend, {.clock_start = 90000});
  ASSERT_TRUE(machine.Start(Assemble(kFrameLoop)));
  machine.RunFrame();
  machine.RunFrame();
  EXPECT_EQ(frontend.out, "90000 0\n90020 0\n");
  EXPECT_EQ(machine.ClockStart(), 90000u);
  const std::vector<uint8_t> state = machine.SaveState();

  CapturingFrontend other_frontend;
  Machine other(other_frontend, {.clock_start = 5});
  ASSERT_TRUE(other.Start(Assemble(kFrameLoop)));
  std::string error;
  ASSERT_TRUE(other.LoadState(state, &error)) << error;
  EXPECT_EQ(other.ClockStart(), 90000u);
  other.RunFrame();
  EXPECT_EQ(other_frontend.out, "90040 0\n");
}

// A state of format 1, saved before the clock start was kept, still loads: as a run whose clock
// started at 0. It is a format 2 state without the clock start's four bytes.
TEST(Machine, AStateOfTheFormatBeforeTheClockStartLoadsWithAClockFromZero) {
  constexpr uint32_t kStart = 0x13579BDF;
  CapturingFrontend frontend;
  Machine machine(frontend, {.clock_start = kStart});
  ASSERT_TRUE(machine.Start(Assemble(kFrameLoop)));
  machine.RunFrame();
  machine.RunFrame();
  std::vector<uint8_t> state = machine.SaveState();
  uint8_t start[4];
  std::memcpy(start, &kStart, 4);
  const auto at = std::search(state.begin(), state.end(), start, start + 4);
  ASSERT_NE(at, state.end());
  ASSERT_EQ(std::search(at + 1, state.end(), start, start + 4), state.end());
  state.erase(at, at + 4);
  state[8] = 1;  // the format version
  // The body's length follows the thumbnail, whose own length is at 40.
  uint32_t thumbnail = 0, body = 0;
  std::memcpy(&thumbnail, state.data() + 40, 4);
  std::memcpy(&body, state.data() + 44 + thumbnail, 4);
  body -= 4;
  std::memcpy(state.data() + 44 + thumbnail, &body, 4);
  const auto crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), state.data(), static_cast<uInt>(state.size() - 4)));
  std::memcpy(state.data() + state.size() - 4, &crc, 4);

  CapturingFrontend old_frontend;
  Machine old(old_frontend, {.clock_start = 777});
  ASSERT_TRUE(old.Start(Assemble(kFrameLoop)));
  std::string error;
  ASSERT_TRUE(old.LoadState(state, &error)) << error;
  EXPECT_EQ(old.ClockStart(), 0u);
  old.RunFrame();
  EXPECT_EQ(old_frontend.out, "40 0\n");
}

TEST(MachineThreads, ThreadedRunsRepeatToTheByte) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> images = {
      {"two counters", Assemble(kTwoCounters)}};
  const auto folder = std::filesystem::path(ZORVIK_TEST_DATA) / "programs" / "threads";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    images.emplace_back(entry.path().filename().string(), Assemble(source));
  }
  for (const auto& [name, image] : images) {
    const Outcome first = RunToEnd(image);
    for (int run = 1; run < 20; ++run)
      ASSERT_EQ(RunToEnd(image), first) << name << ", run " << run;
  }
  // The counters took turns: both printed before either finished.
  const Outcome counters = RunToEnd(Assemble(kTwoCounters));
  EXPECT_TRUE(counters.out.ends_with("40000\n")) << counters.out;
  EXPECT_GT(std::count(counters.out.begin(), counters.out.end(), '\n'), 20);
}

// Two runs in one process, stepped in turn, each as it runs alone: different images, different
// pixel formats, different clocks.
TEST(Machine, TwoMachinesSideBySideDoNotSeeEachOther) {
  const auto breakout_folder = std::filesystem::path(ZORVIK_EXAMPLES) / "breakout";
  const auto bounce = Assemble(kFrameLoop);
  auto alone = [&](gfx::PixelFormat format, bool breakout) {
    CapturingFrontend frontend;
    Machine machine(frontend, {.format = format});
    const bool started =
        breakout ? machine.StartFile(breakout_folder.string()) : machine.Start(bounce);
    EXPECT_TRUE(started);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 30; ++i) {
      machine.RunFrame();
      frames.emplace_back(machine.Frame(), machine.Frame() + machine.FrameBytes());
    }
    return std::make_pair(frames, frontend.out);
  };
  if (!std::filesystem::exists(breakout_folder / "main.zvb")) GTEST_SKIP() << "no Breakout";
  const auto first_alone = alone(gfx::PixelFormat::Rgb565, true);
  const auto second_alone = alone(gfx::PixelFormat::Rgb888, false);

  CapturingFrontend first_frontend, second_frontend;
  Machine first(first_frontend, {.format = gfx::PixelFormat::Rgb565});
  Machine second(second_frontend, {.format = gfx::PixelFormat::Rgb888});
  ASSERT_TRUE(first.StartFile(breakout_folder.string()));
  ASSERT_TRUE(second.Start(bounce));
  for (int i = 0; i < 30; ++i) {
    first.RunFrame();
    second.RunFrame();
    ASSERT_EQ(std::vector<uint8_t>(first.Frame(), first.Frame() + first.FrameBytes()),
              first_alone.first[i])
        << "frame " << i;
    ASSERT_EQ(std::vector<uint8_t>(second.Frame(), second.Frame() + second.FrameBytes()),
              second_alone.first[i])
        << "frame " << i;
  }
  EXPECT_EQ(first_frontend.out, first_alone.second);
  EXPECT_EQ(second_frontend.out, second_alone.second);
}

TEST(InputScripts, LinesThatDoNotParseAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x key up down", "1: expected FRAME KIND ARGUMENTS"},
      {"# comment\n\n3 key jump down", "3: unknown key \"jump\""},
      {"1 key up sideways", "1: a key goes down or up"},
      {"1 stylus down 10", "1: expected \"key NAME down|up\""},
      {"1 stylus hover 1 2", "1: the stylus goes down, up or moves"},
      {"1 stylus down 70000 2", "1: stylus coordinates are numbers from 0 to 65535"},
      {"1 stylus down -1 2", "1: stylus coordinates are numbers from 0 to 65535"},
      {"1 time soon", "1: expected a number"},
      {"-1 key up down", "1: expected FRAME KIND ARGUMENTS"},
      {"1+ key up down", "1: expected FRAME KIND ARGUMENTS"},
      {"1+x key up down", "1: expected FRAME KIND ARGUMENTS"},
      {"1 focus maybe", "1: focus goes on or off"},
      {"version 3", "1: expected \"version 1\" or \"version 2\""},
      {"version", "1: expected \"version 1\" or \"version 2\""},
      {"1 key up down\nversion 2", "2: the version line comes once, before the events"},
      {"version 2\nversion 2", "2: the version line comes once, before the events"},
      {"clock-start", "1: expected \"clock-start MS\""},
      {"clock-start 2147483648", "1: expected \"clock-start MS\""},
      {"clock-start 5 6", "1: expected \"clock-start MS\""},
      {"clock-start 5\n0 key up down\nclock-start 5", "3: the clock start is given twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << " gave " << error;
  }
  std::string error;
  const auto events = ParseInputScript(
      "version 2\n0 key UP down\r\n  7\tstylus move 1 2 # moved\n9 fps 50\n4+2 focus off\n"
      "clock-start 90000\n",
      &error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 5u);
  EXPECT_EQ(FormatScriptEvent((*events)[4]), "clock-start 90000");
  EXPECT_EQ(ScriptClockStart(*events), 90000u);
  EXPECT_EQ(ScriptClockStart({}), std::nullopt);
  EXPECT_EQ(FormatScriptEvent((*events)[0]), "0 key up down");
  EXPECT_EQ(FormatScriptEvent((*events)[1]), "7 stylus move 1 2");
  EXPECT_EQ(FormatScriptEvent((*events)[2]), "9 fps 50");
  EXPECT_EQ(FormatScriptEvent((*events)[3]), "4+2 focus off");
}

}  // namespace
}  // namespace zorvik
