// The bundled Java game, played headless from its demo script (examples/breakout): the screens at
// a few frames match golden pictures, and the game keeps its high score in the settings store.
// ZORVIK_UPDATE_GOLDEN=1 writes the pictures of this run as the new golden ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/zorvik_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::ReadPngRgb;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

const std::string kGame = std::string(ZORVIK_EXAMPLES) + "/breakout";
const std::string kScript = std::string(ZORVIK_TEST_DATA) + "/../examples/breakout/demo-input.txt";
const std::string kGolden = std::string(ZORVIK_TEST_DATA) + "/golden/breakout/";
const char* const kKey = "Software\\Zorvik\\Breakout";

class Breakout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame + "/main.zvb")) GTEST_SKIP() << "the game was not built (no JDK)";
  }

  std::string Settings() const { return (scratch_.path() / "settings.db").string(); }

  // Plays the demo script for `frames` frames and returns the last frame's picture file.
  std::string Play(int frames, const std::string& name) {
    const std::string png = (scratch_.path() / name).string();
    const ProcessResult run =
        RunZorvik({"run", "--headless", "--settings", Settings(), "--input", kScript, "--frames",
                   std::to_string(frames), "--screenshot", png, kGame});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    return png;
  }

  void ExpectGolden(const std::string& png, const std::string& golden_name) {
    const std::string golden = kGolden + golden_name;
    if (const char* update = std::getenv("ZORVIK_UPDATE_GOLDEN"); update && *update == '1') {
      fs::copy_file(png, golden, fs::copy_options::overwrite_existing);
      return;
    }
    int w = 0, h = 0, gw = 0, gh = 0;
    const std::vector<uint8_t> got = ReadPngRgb(png, &w, &h);
    const std::vector<uint8_t> want = ReadPngRgb(golden, &gw, &gh);
    ASSERT_FALSE(want.empty()) << golden << " is missing";
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    size_t differing = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); i += 3) {
      if (got[i] != want[i] || got[i + 1] != want[i + 1] || got[i + 2] != want[i + 2]) ++differing;
    }
    if (differing != 0) {
      const fs::path kept = fs::temp_directory_path() / ("zorvik-" + golden_name);
      fs::copy_file(png, kept, fs::copy_options::overwrite_existing);
      ADD_FAILURE() << differing << " pixels differ from " << golden
                    << "; this run's picture: " << kept.string();
    }
  }

  std::string StoredBest() const {
    const ProcessResult get =
        RunZorvik({"settings", "--settings", Settings(), "get", kKey, "HighScore"});
    return get.status == 0 ? get.out : "(nothing stored)";
  }

  void SetBest(const std::string& text) const {
    const ProcessResult set =
        RunZorvik({"settings", "--settings", Settings(), "set", kKey, "HighScore", text});
    ASSERT_EQ(set.status, 0) << set.err;
  }

  ScratchFolder scratch_;
};

// The title with the game playing itself, a rally in play, the game over, and the title again
// with the new best score.
TEST_F(Breakout, ScreensAlongTheDemoMatchTheGoldenPictures) {
  const struct {
    int frames;
    const char* golden;
  } kScreens[] = {
      {40, "title.png"}, {300, "rally.png"}, {1360, "game-over.png"}, {1450, "new-best.png"}};
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.golden);
    ExpectGolden(Play(screen.frames, screen.golden), screen.golden);
  }
}

TEST_F(Breakout, KeepsTheBestScoreBetweenRunsAndQuitsOnC) {
  // The script quits with C at frame 1480, before the frame limit.
  Play(5000, "end.png");
  EXPECT_EQ(StoredBest(), "160\n");

  // A later run shows the stored best on its title; a lower score leaves it alone.
  ExpectGolden(Play(40, "title-best.png"), "title-best.png");
  SetBest("500");
  Play(5000, "end-again.png");
  EXPECT_EQ(StoredBest(), "500\n");
}

TEST_F(Breakout, AStoredBestThatIsNoNumberCountsAsNone) {
  for (const char* bad : {"abc", "12x", "", "99999999999999"}) {
    SCOPED_TRACE(bad);
    SetBest(bad);
    ExpectGolden(Play(40, "title.png"), "title.png");
  }
}

}  // namespace
