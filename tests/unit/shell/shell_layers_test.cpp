// The shell's layers on a fake platform: pacing, timers, the display layer's shown rows, its
// suspension and second open, and input scripts that do not parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/clock.h"
#include "shell/gx_display.h"
#include "shell/input_script.h"
#include "shell/platform.h"
#include "shell/timing.h"

namespace shell {
namespace {

// A clock that moves only when asked: each read can advance it, each sleep does.
class FakeClock final : public Clock {
 public:
  // Moves the clock before answering, so with a step of 1 the first read from 1000 gives 1001.
  uint32_t TickCount() override { return now += step_per_read; }
  void Sleep(uint32_t ms) override {
    now += ms;
    slept += ms;
  }
  uint32_t now = 1000;
  uint32_t step_per_read = 0;
  uint32_t slept = 0;
};

// Stands in for the window system: message boxes and the row ranges of shown frames are kept in
// order for the tests to compare, the pixels are ignored, and waits land in `clock`, so no test
// takes real time.
class FakePlatform final : public Platform {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override {
    boxes.push_back("[" + std::string(caption) + "] " + std::string(text));
  }
  Clock& GetClock() override { return clock; }
  bool CreateWindow(const std::string&, std::string*) override { return true; }
  // The second value is what the display test expects back as `formatFlags`.
  ScreenFormat QueryScreen() override { return {16, 0x80}; }
  void ShowFrame(const void*, uint32_t first_row, uint32_t row_count) override {
    shown.push_back({first_row, row_count});
  }
  const void* LastShownFrame() override { return nullptr; }
  bool GetMessage(WindowMessage&) override { return false; }
  void DefaultWindowProc(const WindowMessage&) override {}
  void PostQuit() override {}
  void Close() override {}

  FakeClock clock;
  std::vector<std::string> boxes;
  std::vector<std::pair<uint32_t, uint32_t>> shown;
};

// The wait is 15 ms less the time already gone since the last step: 3 ms gone leaves 12, 14 leaves
// 1. From 15 on it must be 0; an unsigned subtraction without that check would turn 19 into a huge
// sleep.
TEST(Pacing, WaitsOutTheFrameIntervalTillFiveMillisecondsRemain) {
  const struct {
    uint32_t since_last_step;
    uint32_t slept;
  } cases[] = {{0, 15}, {3, 12}, {14, 1}, {15, 0}, {19, 0}, {30, 0}, {250, 0}};
  for (const auto& c : cases) {
    FakeClock clock;
    const uint32_t pacing_clock = clock.now;
    clock.now += c.since_last_step;
    clock.WaitOutFrameInterval(pacing_clock);
    EXPECT_EQ(clock.slept, c.slept) << c.since_last_step;
  }
  // Across the wrap of the 32-bit counter too.
  FakeClock clock;
  // One millisecond has passed, so 14 remain and the clock ends at 12, past the wrap. Comparing
  // absolute times would go wrong here; the elapsed difference does not.
  clock.now = 0xFFFFFFFE;
  clock.WaitOutFrameInterval(0xFFFFFFFD);
  EXPECT_EQ(clock.slept, 14u);
}

// Here the step fills the whole 20 ms. After the sleep of 7 the clock stands at 27 and moves to
// 40, 20 after the last step; after the sleep of 50 it stands at 90, already past 60, and stays
// there.
TEST(Pacing, TheVirtualClockMovesOnOneFrameAStep) {
  VirtualClock clock;
  clock.WaitOutFrameInterval(clock.TickCount());
  EXPECT_EQ(clock.TickCount(), 20u);
  clock.Sleep(7);
  clock.WaitOutFrameInterval(20);
  EXPECT_EQ(clock.TickCount(), 40u);
  clock.Sleep(50);
  clock.WaitOutFrameInterval(40);
  EXPECT_EQ(clock.TickCount(), 90u);
}

// Time passes on the last of `kReadsPerMillisecond` reads in a row, so each loop makes one read
// fewer and the read after it sees the new millisecond.
TEST(Pacing, ReadsOfAnUnmovedVirtualClockCountAsTimePassing) {
  VirtualClock clock;
  for (uint32_t i = 1; i < VirtualClock::kReadsPerMillisecond; ++i)
    ASSERT_EQ(clock.TickCount(), 0u);
  EXPECT_EQ(clock.TickCount(), 1u);
  // Moving the clock starts the count again.
  for (uint32_t i = 1; i < VirtualClock::kReadsPerMillisecond / 2; ++i)
    clock.TickCount();
  clock.Sleep(5);
  // The sleep took the clock from 1 to 6. Had the half count before it survived, the tick would
  // fall inside this loop and fail the assertion.
  for (uint32_t i = 1; i < VirtualClock::kReadsPerMillisecond; ++i)
    ASSERT_EQ(clock.TickCount(), 6u);
  EXPECT_EQ(clock.TickCount(), 7u);
  // A sleep of 0 (the yield of every pacing step) moves nothing and so restarts nothing.
  for (uint32_t i = 1; i < VirtualClock::kReadsPerMillisecond; ++i) {
    clock.Sleep(0);
    ASSERT_EQ(clock.TickCount(), 7u);
  }
  EXPECT_EQ(clock.TickCount(), 8u);
}

TEST(Timers, SlotsTakeTheTickCountOneByOneAndLargeSlotsReadTheLast) {
  FakePlatform platform;
  InstallPlatform(&platform);
  platform.clock.step_per_read = 1;
  StartTimers();  // the pacing clock reads 1001, slot i reads 1002 + i
  // Reads must stop moving the clock here, or two `ElapsedMs` calls compared with each other would
  // differ by the step.
  platform.clock.step_per_read = 0;
  platform.clock.now = 3000;
  EXPECT_EQ(ElapsedMs(0), 3000u - 1002);
  EXPECT_EQ(ElapsedMs(1023), 3000u - 2025);
  // Slot numbers past the end use slot 1023, which started at 2025 and so shows 975 ms at 3000.
  EXPECT_EQ(ElapsedMs(1024), ElapsedMs(1023));
  EXPECT_EQ(ElapsedMs(0xFFFFFFFF), ElapsedMs(1023));
  // The platform lives on this test's stack, so it is uninstalled before it goes out of scope.
  InstallPlatform(nullptr);
}

TEST(DisplayLayer, ShownRowsSuspensionAndASecondOpen) {
  FakePlatform platform;
  InstallPlatform(&platform);
  ASSERT_EQ(GXOpenDisplay(1), 1);
  const GXDisplayInfo info = GXQueryDisplay();
  EXPECT_EQ(info.width, 240u);
  EXPECT_EQ(info.height, 320u);
  EXPECT_EQ(info.yPitch, 240);
  EXPECT_EQ(info.formatFlags, 0x80u);
  const GXKeyTable keys = GXQueryKeys(12345);
  const uint16_t expected[8] = {38, 40, 37, 39, 195, 196, 193, 194};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(keys.keys[i].key_code, expected[i]);

  // The first row is limited to 319, then the count to the rows left below it: 400 becomes 319
  // with 1 row, and 300 rows from 100 become 220. An empty range still reaches the platform as a
  // frame.
  const struct {
    uint32_t first, count, shown_first, shown_count;
  } rows[] = {{400, 10, 319, 1}, {0, 320, 0, 320}, {100, 300, 100, 220}, {0, 0, 0, 0}};
  for (const auto& r : rows) {
    GXSetShownRows(r.first, r.count);
    GXShowFrame();
    EXPECT_EQ(platform.shown.back(), std::make_pair(r.shown_first, r.shown_count)) << r.first;
  }

  // While the window lacks the focus every frame waits 50 ms first, and is still shown.
  GXPause();
  const size_t frames = platform.shown.size();
  GXShowFrame();
  EXPECT_EQ(platform.clock.slept, 50u);
  EXPECT_EQ(platform.shown.size(), frames + 1);
  GXUnpause();
  GXShowFrame();
  // `slept` adds up over the test, so an unchanged 50 means the frame after `GXUnpause` did not
  // wait.
  EXPECT_EQ(platform.clock.slept, 50u);

  // A second open closes the display and fails.
  EXPECT_EQ(GXOpenDisplay(1), 0);
  EXPECT_EQ(platform.boxes,
            std::vector<std::string>{"[GXOpenDisplay] A window is already opened."});
  // With the display closed by the failed open, showing and locking fail too, yet a new open works
  // because nothing is left open.
  EXPECT_EQ(GXShowFrame(), 0);
  EXPECT_EQ(GXLockFrame(), nullptr);
  EXPECT_EQ(GXOpenDisplay(1), 1);
  InstallPlatform(nullptr);
}

// Messages start with the line number, and blank and comment lines count towards it, hence 3 in
// the second case. Only the start of each message is compared.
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
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << " gave " << error;
  }
  std::string error;
  // One script covers the accepted variations: an upper-case key name, a CRLF line end, leading
  // spaces, a tab as separator and a trailing comment. Formatting the events gives them back in
  // one plain form.
  const auto events =
      ParseInputScript("0 key UP down\r\n  7\tstylus move 1 2 # moved\n9 fps 50\n", &error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ(FormatScriptEvent((*events)[0]), "0 key up down");
  EXPECT_EQ(FormatScriptEvent((*events)[1]), "7 stylus move 1 2");
  EXPECT_EQ(FormatScriptEvent((*events)[2]), "9 fps 50");
}

}  // namespace
}  // namespace shell
