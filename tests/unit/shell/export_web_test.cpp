// `zorvik export-web`, without a browser or emscripten: a stand-in runtime folder (the page
// template with its marks and three files) is copied with the game's files into a site, or into
// one HTML file with everything inline; a missing runtime or image is a clear error. The page
// itself plays in Chromium in tests/web.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/zorvik_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kTimedOut;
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
    // Long enough for a loaded machine; a FIFO that blocked the export would reach it.
    return RunZorvik(args, {}, 60);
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

// Every file under a folder, with its bytes, for "nothing of it leaked anywhere".
std::string EverythingUnder(const fs::path& folder) {
  std::string all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    all += it->path().string() + "\n";
    if (it->is_regular_file()) all += ReadAll(it->path());
  }
  return all;
}

bool Link(const fs::path& at, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(at.parent_path(), ec);
  fs::create_symlink(target, at, ec);
  return !ec;
}

// A game folder that holds one hostile entry: the export refuses it by name, in both forms, and
// nothing is written, nothing outside is read, nothing hangs.
TEST_F(ExportWeb, HostileGameFilesAreRefusedByName) {
  struct HostileCase {
    const char* what;
    const char* name;  // in the game's folder
    std::function<bool(const fs::path& at)> make;
    const char* message;
  };
  const std::string outside = Path("outside");
  const char* const kRefused = "not a file inside the game folder: ";
  const std::vector<HostileCase> cases = {
      {"a relative link to a file outside", "sc1_music",
       [](const fs::path& at) { return Link(at, "../outside/secret"); }, kRefused},
      {"an absolute link to a file outside", "sc1_music",
       [&](const fs::path& at) { return Link(at, outside + "/secret"); }, kRefused},
      {"a link to a folder outside", "sc1_folder",
       [&](const fs::path& at) { return Link(at, outside); }, kRefused},
      {"a link below that climbs out", "levels/two.bmp",
       [](const fs::path& at) { return Link(at, "../../outside/secret"); }, kRefused},
      {"a FIFO", "sc1_fifo", [](const fs::path& at) { return mkfifo(at.c_str(), 0644) == 0; },
       kRefused},
      {"a link to a device", "zero.bmp", [](const fs::path& at) { return Link(at, "/dev/zero"); },
       kRefused},
      {"a device node", "null.bmp",
       [](const fs::path& at) { return mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
       kRefused},
      {"symbols linked from outside", "main.zvb.sym",
       [](const fs::path& at) {
         fs::remove(at);
         return Link(at, "../outside/secret");
       },
       kRefused},
      {"a huge sparse file", "big.bmp",
       [](const fs::path& at) {
         std::ofstream{at};
         std::error_code ec;
         fs::resize_file(at, uintmax_t{8} << 30, ec);
         return !ec;
       },
       "too large to be a game file: "},
  };
  Put("outside/secret", "SECRET BYTES");
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path at = fs::path(Game()) / c.name;
    if (!c.make(at)) {
      std::cout << "skipped (cannot be made here): " << c.what << "\n";
      continue;
    }
    for (const bool single_file : {false, true}) {
      SCOPED_TRACE(single_file ? "--single-file" : "a folder");
      const ProcessResult run = Export(single_file ? "out/game.html" : "site", single_file);
      ASSERT_NE(run.status, kTimedOut);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(std::string(c.message) + c.name), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(Path("site"))) << EverythingUnder(Path("site"));
      EXPECT_FALSE(fs::exists(Path("out")));
    }
    EXPECT_EQ(ReadAll(Path("outside/secret")), "SECRET BYTES");
    std::error_code ec;
    fs::remove(at, ec);
    Put("my game/main.zvb.sym", "symbols");
  }
}

// Links left in the site folder, by an earlier export or by anybody, lead no write out of it.
TEST_F(ExportWeb, WritesNothingOutsideTheSiteFolder) {
  Put("outside/canary", "canary");
  struct SiteCase {
    const char* what;
    const char* link;    // in the site folder
    const char* target;  // where it leads
  };
  const std::vector<SiteCase> cases = {
      {"a game file linked out", "site/game/sc1_sprites", "../../outside/canary"},
      {"a runtime file linked out", "site/zorvik.js", "../outside/canary"},
      {"the game folder linked out", "site/game", "../outside"},
      {"a folder below linked out", "site/game/levels", "../../outside"},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path("site"));
    ASSERT_TRUE(Link(Path(c.link), c.target));
    const ProcessResult run = Export("site");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not writing outside the site folder: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(Path("outside/canary")), "canary");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), fs::directory_iterator()), 1)
        << EverythingUnder(Path("outside"));
  }
}

// Names are the folder's own: UTF-8 in the page, with quotes and '<' escaped for JSON inside a
// script element, and the folder's name escaped in the page's title.
TEST_F(ExportWeb, NamesAreUtf8InThePageAndEscapedWhereTheyMustBe) {
  Put("my game/st\xc3\xa4r.bmp", "BM star");
  Put("my game/say \"<hi>\".bmp", "BM quote");
  fs::rename(Game(), Path("a <b> & \"c\""));
  const ProcessResult run = RunZorvik(
      {"export-web", Path("a <b> & \"c\""), "-o", Path("site"), "--runtime", Path("runtime")}, {},
      60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(Path("site/game/st\xc3\xa4r.bmp")), "BM star");
  EXPECT_EQ(ReadAll(Path("site/game/say \"<hi>\".bmp")), "BM quote");
  const std::string page = ReadAll(Path("site/index.html"));
  EXPECT_NE(page.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("\"id\":\"a \\u003cb\\u003e \\u0026 \\\"c\\\"\""), std::string::npos) << page;
  EXPECT_NE(page.find("\"st\xc3\xa4r.bmp\":null"), std::string::npos) << page;
  EXPECT_NE(page.find("\"say \\\"\\u003chi\\u003e\\\".bmp\":null"), std::string::npos) << page;
}

// --single-file holds what the runtime can use: no image above 1 MiB, and no more than 128 MiB
// of files in all.
TEST_F(ExportWeb, SingleFileRefusesGamesAboveItsSizes) {
  std::error_code ec;
  fs::resize_file(Path("my game/main.zvb"), (uintmax_t{1} << 20) + 1, ec);
  ASSERT_FALSE(ec);
  ProcessResult run = Export("out/game.html", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("too large to be a game file: main.zvb (1 MiB at most)"),
            std::string::npos)
      << run.err;

  fs::resize_file(Path("my game/main.zvb"), 100, ec);
  for (const char* name : {"my game/one.bmp", "my game/two.bmp"}) {
    Put(name, "");
    fs::resize_file(Path(name), uintmax_t{70} << 20, ec);
  }
  run = Export("out/game.html", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the game's files take 140 MiB, more than the 128 MiB that "
                         "--single-file holds"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(Path("out")));
}

}  // namespace
