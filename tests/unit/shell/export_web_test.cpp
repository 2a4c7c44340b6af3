// `zorvik export-web`, without a browser or emscripten: a stand-in runtime folder (the page
// template with its marks and three files) is copied with the game's files into a site, or into
// one HTML file with everything inline; a missing runtime or image is a clear error. The page
// itself plays in Chromium in tests/web.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/zorvik_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    Put("runtime/index.html",
        "<html><head><title>Zorvik</title></head><body>\n<!--zorvik:game-->\n"
        "<!--zorvik:scripts-->\n</body></html>\n");
    Put("runtime/zorvik.js", "var createZorvik; // the loader </script> ends here\n");
    Put("runtime/zorvik.wasm", std::string("\0asm\1\0\0\0", 8));
    Put("runtime/player.js", "// the page's script\n");
    // A game: its image and symbols, a resource file, BMP files (one in a folder below), and
    // files that are not the game's.
    Put("my game/main.zvb", "image bytes");
    Put("my game/main.zvb.sym", "symbols");
    Put("my game/sc1_sprites", "sprites");
    Put("my game/hero.BMP", "BM hero");
    Put("my game/levels/one.bmp", "BM one");
    Put("my game/notes.txt", "not exported");
    Put("my game/.hidden/sc1_x", "not exported");
  }

  // Writes a file of the scratch folder, its folders first.
  void Put(const std::string& name, const std::string& content) const {
    fs::create_directories((scratch_.path() / name).parent_path());
    scratch_.Write(name, content);
  }

  ProcessResult Export(const std::string& out, bool single_file = false) {
    std::vector<std::string> args = {"export-web", Game(),      "-o",
                                     Path(out),    "--runtime", Path("runtime")};
    if (single_file) args.push_back("--single-file");
    return RunZorvik(args);
  }
  std::string Game() const { return Path("my game"); }
  std::string Path(const std::string& name) const { return (scratch_.path() / name).string(); }

  ScratchFolder scratch_;
};

TEST_F(ExportWeb, WritesAStaticSiteWithTheRuntimeAndTheGamesFiles) {
  const ProcessResult run = Export("site");
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path site = Path("site");
  for (const char* file : {"zorvik.js", "zorvik.wasm", "player.js"}) {
    EXPECT_EQ(ReadAll(site / file), ReadAll(fs::path(Path("runtime")) / file)) << file;
  }
  EXPECT_EQ(ReadAll(site / "game/main.zvb"), "image bytes");
  EXPECT_EQ(ReadAll(site / "game/main.zvb.sym"), "symbols");
  EXPECT_EQ(ReadAll(site / "game/sc1_sprites"), "sprites");
  EXPECT_EQ(ReadAll(site / "game/hero.BMP"), "BM hero");
  EXPECT_EQ(ReadAll(site / "game/levels/one.bmp"), "BM one");
  EXPECT_FALSE(fs::exists(site / "game/notes.txt"));
  EXPECT_FALSE(fs::exists(site / "game/.hidden"));

  const std::string page = ReadAll(site / "index.html");
  EXPECT_NE(page.find("<title>my game</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("window.zorvikGame = {\"id\":\"my game\",\"title\":\"my game\",\"files\":{"
                      "\"main.zvb\":null,\"main.zvb.sym\":null,\"hero.BMP\":null,"
                      "\"levels/one.bmp\":null,\"sc1_sprites\":null}};"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<script src=\"zorvik.js\"></script>\n<script src=\"player.js\"></script>"),
            std::string::npos)
      << page;
}

TEST_F(ExportWeb, SingleFileHoldsEverythingInline) {
  const ProcessResult run = Export("out/game.html", true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 1);
  const std::string page = ReadAll(Path("out/game.html"));
  // Base64 of the files and the wasm; the scripts inline, with no early end of their element.
  EXPECT_NE(page.find("\"main.zvb\":\"aW1hZ2UgYnl0ZXM=\""), std::string::npos) << page;
  EXPECT_NE(page.find("\"wasm\":\"AGFzbQEAAAA=\""), std::string::npos) << page;
  EXPECT_NE(page.find("the loader <\\/script> ends here"), std::string::npos) << page;
  EXPECT_NE(page.find("// the page's script"), std::string::npos);
  EXPECT_EQ(page.find("src=\"zorvik.js\""), std::string::npos);
}

TEST_F(ExportWeb, AMissingRuntimeOrImageIsAnError) {
  fs::remove(Path("runtime/zorvik.wasm"));
  ProcessResult run = Export("site");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the web runtime is not built"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("make web"), std::string::npos) << run.err;

  Put("runtime/zorvik.wasm", "wasm");
  fs::remove(Path("my game/main.zvb"));
  run = Export("site");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no program image at"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Path("site/index.html")));
}

}  // namespace
