// Saved states: a run loaded from a state goes on to the byte as the run that was saved went on
// (Breakout under its demo input, a threaded program), into a fresh machine or back into the one
// that went on; states that must not load are refused with a reason and leave the run as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "asm/assembler.h"
#include "machine/input_script.h"
#include "machine/machine.h"
#include "support/run_capture.h"

namespace zorvik {
namespace {

using testing_support::CapturingFrontend;

// Main starts a thread, then shows frames for ever, printing the thread's counter before each.
// The thread counts, makes garbage as it goes and sleeps a little every 300 counts, so the two
// take turns within frames and across them, and the collector moves things about.
const char* const kThreadedFrames = R"(
.class Main
.class Task
.group
.subgroup
.entry 0x1801 run

.method main class=Main id=0 args=0 locals=2
    new native 22
    astore_1
    aload_1
    new Task
    invokevirtual native 22:1
    aload_1
    invokevirtual native 22:2
    new native 18
    astore_0
loop:
    aconst_null
    invokevirtual native 23:1
    aload_0
    getstatic 0
    invokevirtual native 18:2
    aconst_null
    invokevirtual native 23:2
    goto loop

.method run class=Task id=1 args=1 locals=3
tloop:
    getstatic 0
    iconst_1
    iadd
    dup
    putstatic 0
    bipush 40
    newarray int
    putstatic 2
    sipush 300
    irem
    ifne tloop
    aconst_null
    iconst_3
    invokevirtual native 22:3
    goto tloop
)";

std::vector<uint8_t> FrameOf(const Machine& machine) {
  return {machine.Frame(), machine.Frame() + machine.FrameBytes()};
}

// What a run shows and prints over a number of steps.
struct Stretch {
  std::vector<std::vector<uint8_t>> frames;
  std::string out;
  bool operator==(const Stretch&) const = default;
};

Stretch Go(Machine& machine, CapturingFrontend& frontend, int steps) {
  Stretch stretch;
  const size_t printed = frontend.out.size();
  for (int i = 0; i < steps && machine.RunFrame() != Step::kEnded; ++i)
    stretch.frames.push_back(FrameOf(machine));
  stretch.out = frontend.out.substr(printed);
  return stretch;
}

struct Game {
  std::string name;
  std::vector<uint8_t> image;
  std::filesystem::path folder;  // resources and BMP files
  std::vector<ScriptEvent> script;
  int steps_before = 0;
  int steps_after = 0;
  gfx::PixelFormat format = gfx::PixelFormat::Rgb565;
};

std::vector<Game> Games() {
  std::vector<Game> games;
  games.push_back({"threaded frames", tools::Assemble(kThreadedFrames), {}, {}, 40, 60});
  // The same program as an extended image with its own heap size: the state holds the larger
  // area, and the field and static words the Java section types.
  games.push_back({"threaded frames, extended image",
                   tools::Assemble(std::string(".extended\n.heap 131072\n") + kThreadedFrames),
                   {},
                   {},
                   40,
                   60});
  games.push_back({"threaded frames in 8-8-8",
                   tools::Assemble(kThreadedFrames),
                   {},
                   {},
                   30,
                   30,
                   gfx::PixelFormat::Rgb888});
  const auto breakout = std::filesystem::path(ZORVIK_EXAMPLES) / "breakout";
  std::ifstream image_file(breakout / "main.zvb", std::ios::binary);
  std::ifstream script_file(std::filesystem::path(ZORVIK_TEST_DATA) / ".." / "examples" /
                            "breakout" / "demo-input.txt");
  if (image_file && script_file) {
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(image_file)), {});
    const std::string text((std::istreambuf_iterator<char>(script_file)), {});
    std::string error;
    auto script = ParseInputScript(text, &error);
    EXPECT_TRUE(script) << error;
    // Saved in the middle of a rally, with keys and the stylus in play either side.
    games.push_back({"breakout", std::move(image), breakout,
                     script.value_or(std::vector<ScriptEvent>{}), 300, 400});
  }
  return games;
}

void StartGame(Machine& machine, const Game& game) {
  machine.PlayScript(game.script);
  ASSERT_TRUE(machine.Start(game.image)) << game.name;
}

MachineOptions OptionsFor(const Game& game) {
  return {.format = game.format, .game_folder = game.folder};
}

TEST(SavedStates, LoadingGoesOnAsTheSavedRunWentOn) {
  for (const Game& game : Games()) {
    SCOPED_TRACE(game.name);
    CapturingFrontend frontend;
    Machine machine(frontend, OptionsFor(game));
    StartGame(machine, game);
    Go(machine, frontend, game.steps_before);
    const std::vector<uint8_t> state = machine.SaveState();
    ASSERT_FALSE(state.empty());
    const Stretch went_on = Go(machine, frontend, game.steps_after);
    ASSERT_EQ(went_on.frames.size(), static_cast<size_t>(game.steps_after));

    // Into a fresh machine given the same script.
    CapturingFrontend fresh_frontend;
    Machine fresh(fresh_frontend, OptionsFor(game));
    StartGame(fresh, game);
    std::string error;
    ASSERT_TRUE(fresh.LoadState(state, &error)) << error;
    const Stretch loaded = Go(fresh, fresh_frontend, game.steps_after);
    EXPECT_EQ(loaded.out, went_on.out);
    for (size_t i = 0; i < went_on.frames.size(); ++i)
      ASSERT_EQ(loaded.frames.at(i), went_on.frames[i]) << "step " << i << " after the load";

    // Back into the machine that went on: the same again, from the same point.
    ASSERT_TRUE(machine.LoadState(state, &error)) << error;
    EXPECT_EQ(Go(machine, frontend, game.steps_after), went_on);
    // A state saved after a load is the state that was loaded, byte for byte, once the run is
    // back at that point.
    ASSERT_TRUE(machine.LoadState(state, &error)) << error;
    EXPECT_EQ(machine.SaveState(), state);
  }
}

TEST(SavedStates, TheHeaderDescribesTheSavedFrame) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(tools::Assemble(kThreadedFrames)));
  Go(machine, frontend, 10);
  std::string error;
  const auto summary = Machine::ReadStateSummary(machine.SaveState(), &error);
  ASSERT_TRUE(summary) << error;
  EXPECT_EQ(summary->frame, machine.FramesPresented());
  EXPECT_EQ(summary->clock_ms, machine.Now());
  EXPECT_EQ(summary->format, gfx::PixelFormat::Rgb565);
  ASSERT_EQ(summary->thumbnail.size(),
            size_t{StateSummary::kThumbnailWidth} * StateSummary::kThumbnailHeight * 2);
  // The thumbnail's first pixel is the frame's first.
  EXPECT_EQ(summary->thumbnail[0], machine.Frame()[0]);
  EXPECT_EQ(summary->thumbnail[1], machine.Frame()[1]);
}

// A rewind point is saved open (its checksum left out) into the memory of an earlier one: it
// loads only once sealed, and is then the state SaveState makes.
TEST(SavedStates, AnOpenStateLoadsOnlyOnceSealed) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(tools::Assemble(kThreadedFrames)));
  Go(machine, frontend, 10);
  const std::vector<uint8_t> sealed = machine.SaveState();
  std::vector<uint8_t> open = machine.SaveState(StateSeal::kOpen, std::vector<uint8_t>(64, 0xAB));
  ASSERT_EQ(open.size(), sealed.size());
  EXPECT_NE(open, sealed);
  std::string error;
  EXPECT_FALSE(machine.LoadState(open, &error));
  Machine::SealState(open);
  EXPECT_EQ(open, sealed);
  EXPECT_TRUE(machine.LoadState(open, &error)) << error;
}

TEST(SavedStates, StatesThatMustNotLoadAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> image = tools::Assemble(kThreadedFrames);
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(image));
  Go(machine, frontend, 20);
  const std::vector<uint8_t> good = machine.SaveState();

  // The same program with one more instruction is another game.
  CapturingFrontend other_frontend;
  Machine other(other_frontend);
  std::string other_source = kThreadedFrames;
  other_source.replace(other_source.find("loop:\n"), 6, "loop:\n    nop\n");
  ASSERT_TRUE(other.Start(tools::Assemble(other_source)));
  Go(other, other_frontend, 5);
  Machine wide(other_frontend, {.format = gfx::PixelFormat::Rgb888});
  ASSERT_TRUE(wide.Start(image));
  Go(wide, other_frontend, 5);

  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> state;
    Machine* into;
    const char* reason;
  } cases[] = {
      {"empty", {}, &machine, "not a Zorvik state file"},
      {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0}, &machine, "not a Zorvik state"},
      {"another version", with(8, 99), &machine, "another version of Zorvik"},
      {"another game", good, &other, "another game"},
      {"another display format", good, &wide, "565 display format; this run uses 888"},
      {"cut to its header", std::vector<uint8_t>(good.begin(), good.begin() + 40), &machine,
       "cut short"},
      {"cut in the body", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
       &machine, "cut short"},
      {"last byte gone", std::vector<uint8_t>(good.begin(), good.end() - 1), &machine, "cut short"},
      {"a byte flipped in the heap", with(good.size() / 3, good[good.size() / 3] ^ 0x10), &machine,
       "damaged"},
      {"a byte flipped in the checksum", with(good.size() - 1, good.back() ^ 1), &machine,
       "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Machine& into = *c.into;
    const uint32_t frames = into.FramesPresented();
    const std::vector<uint8_t> before = into.SaveState();
    std::string error;
    EXPECT_FALSE(into.LoadState(c.state, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(into.FramesPresented(), frames);
    EXPECT_EQ(into.SaveState(), before);
  }
  // And after all that, the good state still loads.
  std::string error;
  EXPECT_TRUE(machine.LoadState(good, &error)) << error;
}

// A state whose checksum is right but whose contents are not (a hand-made file) is refused or
// runs; it never reads or writes outside the machine's memory (the sanitizer builds run this).
TEST(SavedStates, DamageBehindAGoodChecksumNeverHurts) {
  CapturingFrontend frontend;
  Machine machine(frontend);
  ASSERT_TRUE(machine.Start(tools::Assemble(kThreadedFrames)));
  Go(machine, frontend, 20);
  const std::vector<uint8_t> good = machine.SaveState();
  int refused = 0, loaded = 0;
  for (size_t at = 60; at + 4 < good.size(); at += good.size() / 150) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> bad = good;
      bad[at] ^= flip;
      const uint32_t crc = static_cast<uint32_t>(
          crc32(crc32(0L, Z_NULL, 0), bad.data(), static_cast<uInt>(bad.size() - 4)));
      std::memcpy(bad.data() + bad.size() - 4, &crc, 4);
      CapturingFrontend bad_frontend;
      Machine target(bad_frontend);
      ASSERT_TRUE(target.Start(tools::Assemble(kThreadedFrames)));
      std::string error;
      if (!target.LoadState(bad, &error)) {
        ++refused;
        EXPECT_FALSE(error.empty());
        continue;
      }
      ++loaded;
      for (int i = 0; i < 5 && target.RunFrame() != Step::kEnded; ++i) {
      }
    }
  }
  // Most damage is seen: the heap, the stacks and the thread list are checked as they load.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace zorvik
