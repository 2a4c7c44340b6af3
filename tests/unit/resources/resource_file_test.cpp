// Resource files: the key stream, the container table, loading entries (present, empty,
// missing, broken), the file's own failures, and containers made by `zorvik pack`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "graphics/pixel_ops.h"
#include "pack/resource_pack.h"
#include "resources/descrambler.h"
#include "resources/png_encoder.h"
#include "resources/resource_file.h"
#include "support/program_files.h"
#include "support/run_capture.h"
#include "vm/errors.h"

namespace res {
namespace {

// Drives the resource code from the bottom up. The key stream and Descramble are checked alone,
// then ReadResourceTable on hand-written bytes, then LoadResourceImage on containers written into
// a test folder, and last the pack and unpack commands run as real processes. Small single-shade
// PNGs serve as entries, told apart by their sizes. The fixture shares one folder, one capturing
// host and one surface, and each Load replaces the surface and clears the messages, so checks see
// only the latest load.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, uint8_t shade) {
  // The shade fills alpha as well as the three colours. Widening to size_t first keeps the product
  // from wrapping at 32 bits.
  std::vector<uint8_t> rgba(size_t{width} * height * 4, shade);
  return EncodePng(rgba.data(), width, height, PngChannels::Rgba);
}

// Reads raw bytes, whitespace included. A file that cannot be opened gives an empty vector, so a
// missing file shows up as a failed comparison.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Descramble, IsTheRandKeyStreamAndItsOwnInverse) {
  // The C run-time's rand() from seed 1 draws 41, 18467, 6334; the keys are those mod 255.
  KeyStream keys(1);
  EXPECT_EQ(keys.Next(), 41);
  // 18467 % 255 is 107 and 6334 % 255 is 214. Reducing by 255, not 256, means that a key is at
  // most 254, which the long loop below checks.
  EXPECT_EQ(keys.Next(), 18467 % 255);
  EXPECT_EQ(keys.Next(), 6334 % 255);
  KeyStream stream;
  for (int i = 0; i < 100000; ++i)
    ASSERT_LT(stream.Next(), 255);

  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = uint8_t(i * 7);
  std::vector<uint8_t> scrambled(plain.size()), again(plain.size()), back(plain.size());
  // The result is 1 for a non-empty input, not a byte count; a length of 0 gives 0 and leaves the
  // output untouched.
  EXPECT_EQ(Descramble(scrambled.data(), plain.data(), plain.size()), 1);
  EXPECT_NE(scrambled, plain);
  Descramble(again.data(), plain.data(), plain.size());
  EXPECT_EQ(again, scrambled);  // every entry starts the stream afresh
  Descramble(back.data(), scrambled.data(), scrambled.size());
  EXPECT_EQ(back, plain);
  uint8_t untouched = 0x5A;
  EXPECT_EQ(Descramble(&untouched, plain.data(), 0), 0);
  EXPECT_EQ(untouched, 0x5A);
}

TEST(ResourceTable, EntryOffsets) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> sizes;
    uint64_t data_start;
  };
  // A table is a big-endian count followed by one 32-bit size per entry, so the data starts at 4 +
  // 4 * count: 16 for three entries. The start follows the declared count even when the table is
  // cut: a count of 5 gives 24 though only the size 256 is complete. A count with its top bit set
  // is taken as no entries. The huge count gives 0x200000000, which needs 64 bits.
  const Case cases[] = {
      {"three entries", {0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 7}, {10, 0, 7}, 16},
      {"no entries", {0, 0, 0, 0, 0, 0, 0, 10}, {}, 4},
      {"top bit set", {0x80, 0, 0, 1, 0, 0, 0, 10}, {}, 4},
      {"cut inside the table", {0, 0, 0, 5, 0, 0, 1, 0, 0, 0}, {256}, 24},
      {"shorter than a word", {0, 0}, {}, 4},
      {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, {1}, 4 + 4 * uint64_t{0x7FFFFFFF}},
  };
  for (const Case& c : cases) {
    std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
    const ResourceTable table = ReadResourceTable(in);
    EXPECT_EQ(table.sizes, c.sizes) << c.name;
    EXPECT_EQ(table.data_start, c.data_start) << c.name;
  }
  std::istringstream in(std::string(std::begin(cases[0].bytes), std::end(cases[0].bytes)));
  const ResourceTable table = ReadResourceTable(in);
  EXPECT_EQ(table.EntryOffset(0), 16u);
  // Offsets add up the sizes before the entry: 16 + 10 + 0 = 26, the empty entry taking no space.
  EXPECT_EQ(table.EntryOffset(2), 26u);
}

class ResourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::TestFolder("zorvik_resources");
    std::filesystem::create_directories(folder_);
    host_.SetGameFolder(folder_);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // load opens it.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Loads entry n of "sc1_" + name; returns the message lines shown.
  std::string Load(const std::string& name, uint32_t n) {
    host_.lines.clear();
    surface_ = std::make_unique<gfx::CSurface>();
    LoadResourceImage(*surface_, ops_, name, 0, n, host_.Files());
    return host_.lines;
  }

  std::filesystem::path folder_;
  testing_support::CapturingHost host_;
  // Surfaces are made in this format.
  const gfx::PixelOps& ops_ = *gfx::PixelOpsFor(gfx::PixelFormat::Rgb565);
  std::unique_ptr<gfx::CSurface> surface_;
};

TEST_F(ResourceFiles, LoadsEntriesByNumber) {
  // The empty middle entry keeps its number, so the 5 x 4 picture is entry 2.
  Write("sc1_tiles", tools::PackResources({Png(3, 2, 200), {}, Png(5, 4, 9)}));
  EXPECT_EQ(Load("tiles", 0), "");
  EXPECT_EQ(surface_->width, 3);
  EXPECT_EQ(surface_->height, 2);
  EXPECT_EQ(surface_->frameCount, 1);
  EXPECT_EQ(surface_->picture.width, 3u);
  // The surface keeps the decoded 8-bit picture beside its pixels, which are packed to the display
  // format.
  EXPECT_EQ(surface_->picture.rgba[0], 200);
  EXPECT_EQ(surface_->PixelAt(0), ops_.PackRgb(200, 200, 200));
  EXPECT_EQ(Load("tiles", 2), "");
  EXPECT_EQ(surface_->width, 5);
  EXPECT_EQ(surface_->height, 4);
  // An empty entry, the number just past the last and the largest possible number all get the same
  // message and a surface without pixels.
  for (const uint32_t missing : {1u, 3u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Load("tiles", missing), "[Can't find this resource id] surface\n") << missing;
    EXPECT_EQ(surface_->pixelCount, 0u);
    EXPECT_EQ(surface_->runs, nullptr);
  }
}

TEST_F(ResourceFiles, MissingFilesAreFatal) {
  // The prefix goes in front of the whole name, so even "/tmp" is looked up as "sc1_/tmp" below
  // the game folder.
  for (const std::string name : {"absent", "../zorvik_resources/sc1_absent", "/tmp"}) {
    host_.lines.clear();
    gfx::CSurface s;
    // Catching by hand lets the error's text be compared; the message line must already be out
    // when the error is thrown.
    try {
      LoadResourceImage(s, ops_, name, 0, 0, host_.Files());
      ADD_FAILURE() << name << " loaded";
    } catch (const vm::FatalError& error) {
      EXPECT_STREQ(error.text(), "Resource not found");
    }
    EXPECT_EQ(host_.lines, "[Resource file not found] " + folder_.string() + "/sc1_" + name + "\n");
  }
}

TEST_F(ResourceFiles, MalformedContainers) {
  const std::vector<uint8_t> good = tools::PackResources({Png(2, 2, 50)});
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    uint32_t entry;
    bool box;  // "Can't find this resource id"
  };
  // The box appears when the table yields no size for the entry. An entry that has a size but
  // cannot be read or decoded fails silently, with a 0 x 0 surface. In "sizes past the end", entry
  // 2 starts at 16 + 2 * 0xFFFFFFFF = 8589934606; a 32-bit sum would wrap to 14, inside the table.
  std::vector<Case> cases = {
      {"empty file", {}, 0, true},
      {"no entries", {0, 0, 0, 0}, 0, true},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, 0, true},
      {"cut inside the table", {0, 0, 0, 2, 0, 0}, 0, true},
      {"entry cut short", {good.begin(), good.end() - 20}, 0, false},
      {"entry not a png", {0, 0, 0, 1, 0, 0, 0, 3, 1, 2, 3}, 0, false},
      {"sizes past the end",
       {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 1, 2},
       2,
       false},
      {"size beyond the file", {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0x89, 'P'}, 0, false},
  };
  for (const Case& c : cases) {
    Write("sc1_broken", c.bytes);
    EXPECT_EQ(Load("broken", c.entry), c.box ? "[Can't find this resource id] surface\n" : "")
        << c.name;
    EXPECT_EQ(surface_->width, 0) << c.name;
    EXPECT_EQ(surface_->height, 0) << c.name;
    EXPECT_EQ(surface_->picture.rgba, nullptr) << c.name;
  }
}

TEST(ResourcePack, RoundTripsThroughTheCommands) {
  const auto folder = testing_support::TestFolder("zorvik_pack");
  // Clears what an earlier run left, so the files compared below come from this run.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::vector<std::vector<uint8_t>> pictures = {Png(1, 1, 1), Png(7, 3, 2), Png(2, 9, 3)};
  std::string command = std::string(ZORVIK_BINARY) + " pack -o " + (folder / "sc1_set").string();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto path = folder / ("in" + std::to_string(i) + ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pictures[i].data()),
               std::streamsize(pictures[i].size()));
    // The order on the command line sets the entry numbers: in0.png becomes entry 0.
    command += " " + path.string();
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> container = ReadAll(folder / "sc1_set");
  EXPECT_EQ(tools::UnpackResources(container), pictures);
  // Entries are scrambled: no PNG signature shows in the file.
  EXPECT_EQ(std::search(container.begin(), container.end(), pictures[0].begin() + 1,
                        pictures[0].begin() + 4),
            container.end());

  const std::string unpack = std::string(ZORVIK_BINARY) + " unpack " +
                             (folder / "sc1_set").string() + " -o " + (folder / "out").string() +
                             " > /dev/null";
  ASSERT_EQ(std::system(unpack.c_str()), 0);
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Byte equality shows that packing stores the files as they are, without encoding them again.
    EXPECT_EQ(ReadAll(folder / "out" / (std::to_string(i) + ".png")), pictures[i]) << i;
  }

  // The runtime reads what the packer wrote.
  testing_support::CapturingHost host;
  host.SetGameFolder(folder);
  gfx::CSurface s;
  // "set" finds sc1_set through the prefix, and entry 2 is the 2 x 9 picture.
  LoadResourceImage(s, *gfx::PixelOpsFor(gfx::PixelFormat::Rgb888), "set", 0, 2, host.Files());
  EXPECT_EQ(host.lines, "");
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 9);
}

TEST(ResourcePack, RefusesWhatIsNotAPicture) {
  const auto folder = testing_support::TestFolder("zorvik_pack_bad");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> png = Png(1, 1, 1);
  std::ofstream(folder / "good.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::ofstream(folder / "notes.txt") << "not a picture";
  // The good picture comes first, so the check that no output exists also shows that one bad input
  // stops the whole container.
  const std::string command = std::string(ZORVIK_BINARY) + " pack -o " + (folder / "out").string() +
                              " " + (folder / "good.png").string() + " " +
                              (folder / "notes.txt").string() + " 2> " + (folder / "err").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
  std::ifstream err(folder / "err");
  const std::string message((std::istreambuf_iterator<char>(err)),
                            std::istreambuf_iterator<char>());
  EXPECT_EQ(message, "zorvik pack: " + (folder / "notes.txt").string() + ": not a PNG picture\n");

  // The table promises 5 bytes for its one entry, but only 2 follow.
  EXPECT_THROW(tools::UnpackResources({0, 0, 0, 1, 0, 0, 0, 5, 1, 2}), tools::PackError);
  EXPECT_THROW(tools::PackFiles(folder / "out", {folder / "missing.png"}), tools::PackError);
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

}  // namespace
}  // namespace res
