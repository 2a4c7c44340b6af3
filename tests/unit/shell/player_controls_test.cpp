// The player's controls: headless runs save, load, rewind, pause and advance Breakout and end on
// the very frame that a plain run shows at that point; bad state files and control lines are
// refused clearly.
#include "shell/player_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/zorvik_process.h"

namespace shell {
namespace {

using testing_support::RunZorvik;
using testing_support::ScratchFolder;

const std::string kGame = std::string(ZORVIK_EXAMPLES) + "/breakout";
const std::string kScript = std::string(ZORVIK_TEST_DATA) + "/../examples/breakout/demo-input.txt";

TEST(Controls, LinesThatDoNotParseAreNamed) {
  std::string error;
  const auto good = ParseControls(
      "# a comment\n300 save-state 1\n\n400 rewind 60  # back a second\n500 pause\n500 advance\n"
      "501 resume\n600 load-state saved.state\n",
      &error);
  ASSERT_TRUE(good) << error;
  ASSERT_EQ(good->size(), 6u);
  EXPECT_EQ((*good)[1].action, ControlEvent::Action::kRewind);
  EXPECT_EQ((*good)[1].count, 60u);
  EXPECT_EQ((*good)[5].argument, "saved.state");
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x pause", "1: \"x\" is not a frame number"},
      {"-4 pause", "1: \"-4\" is not a frame number"},
      {"1 jump", "1: \"jump\" is not an action"},
      {"1 pause\n2 pause now", "2: pause takes no argument"},
      {"1 save-state", "1: save-state takes one argument"},
      {"1 rewind many", "1: rewind takes a number of frames"},
      {"1 rewind 0", "1: rewind takes a number of frames"},
      {"1 load-state a b", "1: load-state takes one argument"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseControls(c.text, &error)) << c.text;
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
  }
}

class HeadlessPlayer : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame + "/main.zvb")) GTEST_SKIP() << "no Breakout";
  }
  // A headless run of Breakout under its demo input that ends after `frames` frames; its last
  // frame as RGB rows.
  std::vector<uint8_t> Play(uint32_t frames, std::vector<std::string> extra = {},
                            int expected_status = 0) {
    const std::string shot =
        (scratch_.path() / ("shot" + std::to_string(++runs_) + ".png")).string();
    std::vector<std::string> args = {
        "run",      "--headless",           kGame,          "--input", kScript,
        "--frames", std::to_string(frames), "--screenshot", shot};
    args.insert(args.end(), extra.begin(), extra.end());
    last_ = RunZorvik(args, {"XDG_DATA_HOME=" + (scratch_.path() / "data").string()});
    EXPECT_EQ(last_.status, expected_status) << last_.err;
    int width = 0, height = 0;
    return testing_support::ReadPngRgb(shot, &width, &height);
  }
  std::string Controls(const std::string& text) { return scratch_.Write("controls.txt", text); }

  ScratchFolder scratch_;
  testing_support::ProcessResult last_;
  int runs_ = 0;
};

TEST_F(HeadlessPlayer, EveryWayBackEndsOnTheFrameAPlainRunShows) {
  const std::string state = (scratch_.path() / "at300.state").string();
  const struct {
    const char* what;
    uint32_t frames;
    std::string controls;  // empty: none
    std::vector<std::string> extra;
  } cases[] = {
      {"a state saved at 300", 700, "", {"--save-state", state, "--at-frame", "300"}},
      {"the state loaded", 700, "", {"--load-state", state}},
      {"100 frames rewound at 400", 301, "400 rewind 100\n", {}},
      {"paused at 200, three frames advanced",
       203,
       "200 pause\n200 advance\n201 advance\n202 advance\n",
       {}},
      {"slot 2 saved at 300, loaded at 500", 310, "300 save-state 2\n500 load-state 2\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> extra = c.extra;
    if (!c.controls.empty()) {
      extra.push_back("--controls");
      extra.push_back(Controls(c.controls));
    }
    const auto frame = Play(c.frames, extra);
    ASSERT_FALSE(frame.empty()) << last_.err;
    EXPECT_EQ(frame, Play(c.frames)) << "not the frame of a plain run";
  }
  // The slot is kept under the game's hash in the per-user data folder.
  size_t slots = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path() / "data" /
                                                                         "zorvik" / "states"))
    slots += entry.path().filename() == "slot-2.state" ? 1 : 0;
  EXPECT_EQ(slots, 1u);
}

TEST_F(HeadlessPlayer, StatesThatCannotBeUsedAreRefusedClearly) {
  const std::string garbage = scratch_.Write("garbage.state", "not a state at all");
  const std::string other_game = scratch_.Assemble("other", R"(
.class Main
.method main class=Main id=0 args=0 locals=1
loop:
    aconst_null
    invokevirtual native 23:1
    aconst_null
    invokevirtual native 23:2
    goto loop
)");
  const std::string other_state = (scratch_.path() / "other.state").string();
  ASSERT_EQ(
      RunZorvik({"run", "--headless", other_game, "--frames", "3", "--save-state", other_state})
          .status,
      0);
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"not a state", {"--load-state", garbage}, "not a Zorvik state file"},
      {"another game's", {"--load-state", other_state}, "belongs to another game"},
      {"no such file", {"--load-state", "/no/such.state"}, "no such state file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Play(10, c.args, 2);
    EXPECT_NE(last_.err.find(c.message), std::string::npos) << last_.err;
  }
  // A slot that was never saved, loaded from the controls: said, and the run goes on and fails.
  Play(20, {"--controls", Controls("10 load-state 4\n")}, 1);
  EXPECT_NE(last_.err.find("State 4 is empty"), std::string::npos) << last_.err;
  const auto bad = RunZorvik({"run", "--headless", kGame, "--save-state", "x.state"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--save-state needs --at-frame"), std::string::npos) << bad.err;
}

// A control's outcome is a value, not read from its message: a slot that cannot be written fails
// the run, though its message has the word "saved" in it.
TEST_F(HeadlessPlayer, ASlotThatCannotBeWrittenFailsTheRun) {
  // A file where the slots' folder would go.
  std::filesystem::create_directories(scratch_.path() / "data" / "zorvik");
  scratch_.Write("data/zorvik/states", "not a folder");
  Play(20, {"--controls", Controls("10 save-state 3\n")}, 1);
  EXPECT_NE(last_.err.find("zorvik: State 3 not saved: cannot be written"), std::string::npos)
      << last_.err;
}

// Every file the player names is read with a bound and a checked read: an endless device, a file
// one byte over its bound (sparse, so it costs no disk), a folder and a read that fails are each
// refused with the reason, before anything runs.
TEST_F(HeadlessPlayer, ThePlayersFilesAreReadWithinTheirBounds) {
  const auto sparse = [&](const std::string& name, size_t bytes) {
    const std::string path = scratch_.Write(name, "");
    std::filesystem::resize_file(path, bytes);
    return path;
  };
  const struct {
    const char* option;
    std::string path;
    const char* message;
  } cases[] = {
      {"--keys-file", "/dev/zero", "the key map file cannot be used: larger than 1 MiB"},
      {"--keys-file", sparse("keys.conf", (size_t{1} << 20) + 1),
       "the key map file cannot be used: larger than 1 MiB"},
      {"--controls", "/dev/zero", "larger than 16 MiB"},
      {"--controls", sparse("controls.txt", (size_t{16} << 20) + 1), "larger than 16 MiB"},
      {"--controls", scratch_.path().string(), "a folder, not a file"},
      {"--controls", "/proc/self/mem", "cannot be read: Input/output error"},
      {"--input", "/dev/zero", "larger than 64 MiB"},
      {"--input", sparse("input.txt", (size_t{64} << 20) + 1), "larger than 64 MiB"},
      {"--load-state", "/dev/zero", "not a regular file"},
      {"--load-state", sparse("big.state", (size_t{256} << 20) + 1), "larger than 256 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.path);
    const auto run = RunZorvik({"run", "--headless", kGame, "--frames", "1", c.option, c.path});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "zorvik: " + c.path + ": " + c.message + "\n");
  }
}

}  // namespace
}  // namespace shell
