// Hostile game folders under `zorvik run`: a program loads a file that is a link out of the
// folder (to a file, to a folder, climbing out from a folder below), a FIFO, a device or a huge
// sparse file, and a Java project (`zorvik run DIR`) holds such sources and pictures. Nothing
// outside the folder is read, nothing hangs, and a refused file is named. export_web_test.cpp
// has the same folders through `zorvik export-web`.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "java/java_fixture.h"
#include "resources/png_encoder.h"
#include "support/zorvik_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kTimedOut;
using testing_support::ProcessResult;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

// Long enough for a loaded machine; a FIFO that blocked a run would reach it.
constexpr int kTimeoutSeconds = 60;

// A 1 x 1 24-bit BMP file.
std::string Bmp() {
  std::string file = "BM";
  const auto u32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file += static_cast<char>(v >> (8 * i));
  };
  const auto u16 = [&file](uint16_t v) {
    file += static_cast<char>(v);
    file += static_cast<char>(v >> 8);
  };
  u32(58);  // file size
  u32(0);   // reserved
  u32(54);  // the rows start after the headers
  u32(40);  // info header size
  u32(1);   // width
  u32(1);   // height
  u16(1);   // planes
  u16(24);  // bits per pixel
  for (int i = 0; i < 6; ++i)
    u32(0);                                    // no compression, image size, resolution, colours
  file += std::string("\xff\x00\x00\x00", 4);  // blue, and padding to 4 bytes
  return file;
}

void Put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A hostile entry made at `at` in the game folder; false when this system cannot make it.
using Maker = std::function<bool(const fs::path& at, const fs::path& outside)>;

bool Link(const fs::path& at, const fs::path& target) {
  fs::create_directories(at.parent_path());
  std::error_code ec;
  fs::create_symlink(target, at, ec);
  return !ec;
}
bool Fifo(const fs::path& at) {
  fs::create_directories(at.parent_path());
  return mkfifo(at.c_str(), 0644) == 0;
}
// /dev/null's numbers: a device node needs privileges that a test may lack.
bool DeviceNode(const fs::path& at) {
  fs::create_directories(at.parent_path());
  return mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
}
bool Sparse(const fs::path& at, uintmax_t size) {
  Put(at, "");
  std::error_code ec;
  fs::resize_file(at, size, ec);
  return !ec;
}

// What a run's program sees of the file it loads.
enum class Outcome {
  kRefused,  // the folder rule refuses it: shown as inaccessible, and named on standard error
  kNotABmp,  // read (within its bound), and not a picture
  kLoaded,   // a picture
};

struct HostileCase {
  const char* what;
  const char* name;  // the name the program passes, Windows-1252
  const char* file;  // the file in the folder, UTF-8
  Maker make;
  Outcome outcome;
};

// Loads the named BMP file into a surface, then ends.
std::string LoadingProgram(const std::string& name) {
  return ".class Main\n.string file \"" + name +
         "\"\n"
         ".method main class=Main id=0 args=0 locals=1\n"
         "    new native 25\n"
         "    dup\n"
         "    invokespecial native 16:0\n"
         "    astore_0\n"
         "    aload_0\n"
         "    ldc file\n"
         "    invokevirtual native 25:1     ; load the BMP file\n"
         "    return\n";
}

TEST(HostileGameFolder, ARunReadsOnlyRegularFilesInsideTheFolder) {
  const std::vector<HostileCase> cases = {
      {"a relative link to a file outside", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return Link(at, "../outside/secret.bmp"); },
       Outcome::kRefused},
      {"an absolute link to a file outside", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path& outside) { return Link(at, outside / "secret.bmp"); },
       Outcome::kRefused},
      {"a link to a folder outside", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path& outside) { return Link(at, outside); },
       Outcome::kRefused},
      {"a link below that climbs out", "sub/evil.bmp", "sub/evil.bmp",
       [](const fs::path& at, const fs::path&) { return Link(at, "../../outside/secret.bmp"); },
       Outcome::kRefused},
      {"a FIFO", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return Fifo(at); }, Outcome::kRefused},
      {"a link to a device", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return Link(at, "/dev/zero"); },
       Outcome::kRefused},
      {"a device node", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return DeviceNode(at); }, Outcome::kRefused},
      {"a huge sparse file", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return Sparse(at, uintmax_t{8} << 30); },
       Outcome::kNotABmp},
      {"a link that stays inside", "evil.bmp", "evil.bmp",
       [](const fs::path& at, const fs::path&) { return Link(at, "real.bmp"); }, Outcome::kLoaded},
      {"a non-ASCII name", "st\xe4r.bmp", "st\xc3\xa4r.bmp",
       [](const fs::path& at, const fs::path&) {
         Put(at, Bmp());
         return true;
       },
       Outcome::kLoaded},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path outside = scratch.path() / "outside";
    const fs::path game = scratch.path() / "game";
    Put(outside / "secret.bmp", Bmp());
    Put(game / "real.bmp", Bmp());
    if (!c.make(game / c.file, outside)) {
      std::cout << "skipped (cannot be made here): " << c.what << "\n";
      continue;
    }
    const std::string image = scratch.Assemble("game/main", LoadingProgram(c.name));
    const ProcessResult run = RunZorvik({"run", "--headless", image}, {}, kTimeoutSeconds);
    ASSERT_NE(run.status, kTimedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string refusal =
        "[Zorvik] not a file inside the game folder: " + std::string(c.file);
    switch (c.outcome) {
      case Outcome::kRefused:
        EXPECT_NE(run.err.find("[Inaccessible :] " + (game / "").string()), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
        break;
      case Outcome::kNotABmp:
        EXPECT_NE(run.err.find("[Not a BMP :]"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("not a file inside"), std::string::npos) << run.err;
        break;
      case Outcome::kLoaded:
        EXPECT_EQ(run.err, "");
        break;
    }
  }
}

TEST(HostileGameFolder, AResourceFileLinkedFromOutsideIsAMissingFile) {
  ScratchFolder scratch;
  Put(scratch.path() / "outside/sc1_sprites", "\0\0\0\1\0\0\0\0");
  ASSERT_TRUE(Link(scratch.path() / "game/sc1_sprites", "../outside/sc1_sprites"));
  const std::string image = scratch.Assemble("game/main", R"(.class Main
.string name "sprites"
.method main class=Main id=0 args=0 locals=1
    new native 25
    dup
    invokespecial native 16:0
    astore_0
    aload_0
    ldc name
    iconst_0
    invokevirtual native 25:2     ; load entry 0
    return
)");
  const ProcessResult run = RunZorvik({"run", "--headless", image}, {}, kTimeoutSeconds);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("[Resource file not found]"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[Zorvik] not a file inside the game folder: sc1_sprites"),
            std::string::npos)
      << run.err;
}

TEST(HostileGameFolder, AnImageThatIsAFifoIsRefused) {
  ScratchFolder scratch;
  ASSERT_TRUE(Fifo(scratch.path() / "game/main.zvb"));
  const ProcessResult run =
      RunZorvik({"run", "--headless", (scratch.path() / "game").string()}, {}, kTimeoutSeconds);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("not a file: " + (scratch.path() / "game/main.zvb").string()),
            std::string::npos)
      << run.err;
}

// A Java project whose sources or pictures lead out of it: refused by name before javac or the
// packer reads them, and nothing of the file outside shows.
TEST(HostileGameFolder, AJavaProjectTakesOnlyItsOwnSourcesAndPictures) {
  REQUIRE_JAVAC();
  const std::vector<uint8_t> png =
      res::EncodePng(std::vector<uint8_t>(4, 255).data(), 1, 1, res::PngChannels::Rgba);
  struct JavaCase {
    const char* what;
    const char* file;  // refused, under the project
    Maker make;
  };
  const std::vector<JavaCase> cases = {
      {"a source linked from outside", "Evil.java",
       [](const fs::path& at, const fs::path&) { return Link(at, "../outside/Secret.java"); }},
      {"a source that is a FIFO", "Evil.java",
       [](const fs::path& at, const fs::path&) { return Fifo(at); }},
      {"a picture folder linked from outside", "res/sprites",
       [](const fs::path& at, const fs::path& outside) { return Link(at, outside / "pictures"); }},
      {"a picture linked from outside", "res/sprites/00.png",
       [](const fs::path& at, const fs::path&) {
         return Link(at, "../../../outside/pictures/00.png");
       }},
  };
  for (const JavaCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path outside = scratch.path() / "outside";
    const fs::path project = scratch.path() / "project";
    // Were the source outside read, javac would quote its line.
    Put(outside / "Secret.java", "class Secret { SECRET_TEXT }\n");
    Put(outside / "pictures/00.png", std::string(png.begin(), png.end()));
    Put(project / "Main.java", "public class Main { public static void main(String[] a) {} }\n");
    ASSERT_TRUE(c.make(project / c.file, outside));
    const ProcessResult run =
        RunZorvik({"run", "--headless", project.string()},
                  {"XDG_CACHE_HOME=" + (scratch.path() / "cache").string()}, kTimeoutSeconds);
    ASSERT_NE(run.status, kTimedOut);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not a file inside the game folder: " + (project / c.file).string()),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("SECRET_TEXT"), std::string::npos) << run.err;
  }
}

}  // namespace
