// The BMP loader: every accepted depth, padding, colour tables, top-down rows and the data
// offset, and every complaint, each with the black 1 x 1 fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/pixel_ops.h"
#include "resources/bmp_loader.h"
#include "support/program_files.h"
#include "support/run_capture.h"

namespace res {
namespace {

// The fields of a BMP file; Bytes() lays them out.
struct BmpFile {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t header_size = 40;
  uint16_t planes = 1;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> table;  // 0x00RRGGBB entries written blue, green, red, 0
  bool data_offset = true;      // write the real data offset (else 0)
  uint32_t gap = 0;             // bytes between the table and the rows
  std::vector<uint8_t> rows;    // as stored, padding included

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    const uint32_t offset = 54 + 4 * uint32_t(table.size()) + gap;
    out = {'B', 'M'};
    u32(offset + uint32_t(rows.size()));  // file size, not read
    u32(0);                               // reserved
    u32(data_offset ? offset : 0);
    u32(header_size);
    u32(uint32_t(width));
    u32(uint32_t(height));
    u16(planes);
    u16(bits);
    u32(compression);
    u32(uint32_t(rows.size()));  // image size, not read
    u32(2835);                   // resolution, not read
    u32(2835);
    u32(colours_used);
    u32(0);  // important colours, not read
    for (const uint32_t c : table) {
      out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    out.insert(out.end(), gap, 0xEE);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }
};

class BmpLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::TestFolder("zorvik_bmp");
    std::filesystem::create_directories(folder_);
    host_.SetGameFolder(folder_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Loads the bytes as name and returns the surface's pixels, bottom row first.
  std::vector<gfx::DisplayPixel> Load(const std::vector<uint8_t>& bytes,
                                      const std::string& name = "picture.bmp") {
    Write(name, bytes);
    host_.lines.clear();
    surface_ = std::make_unique<gfx::CSurface>();
    LoadBmpImage(*surface_, *ops_, name, 0, host_.Files());
    std::vector<gfx::DisplayPixel> pixels;
    for (uint32_t i = 0; i < surface_->pixelCount; ++i)
      pixels.push_back(surface_->PixelAt(i));
    return pixels;
  }

  std::filesystem::path folder_;
  testing_support::CapturingHost host_;
  // Surfaces are made in this format.
  const gfx::PixelOps* ops_ = gfx::PixelOpsFor(gfx::PixelFormat::Rgb888);
  std::unique_ptr<gfx::CSurface> surface_;
};

TEST_F(BmpLoader, TwentyFourBitRowsWithPadding) {
  BmpFile f;
  f.width = 3;
  f.height = 2;
  // Rows of 9 bytes and 3 of padding; the first row is the bottom one.
  f.rows = {0x10, 0x20, 0x30, 1,  2,  3,  4,  5,  6,  0, 0, 0,  //
            7,    8,    9,    10, 11, 12, 13, 14, 15, 0, 0, 0};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0x302010, 0x030201, 0x060504, 0x090807,
                                                             0x0C0B0A, 0x0F0E0D}));
  EXPECT_EQ(surface_->width, 3);
  EXPECT_EQ(surface_->height, 2);
  EXPECT_EQ(surface_->frameCount, 1);
  EXPECT_EQ(host_.lines, "");

  f.width = 4;  // 12 bytes a row: no padding
  f.height = 1;
  f.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(Load(f.Bytes()),
            (std::vector<gfx::DisplayPixel>{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
}

TEST_F(BmpLoader, ThirtyTwoBitIgnoresTheFourthByte) {
  BmpFile f;
  f.bits = 32;
  f.width = 2;
  f.rows = {1, 2, 3, 0xFF, 4, 5, 6, 0x77};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0x030201, 0x060504}));
}

TEST_F(BmpLoader, EightBitColourTables) {
  BmpFile f;
  f.bits = 8;
  f.width = 5;  // 3 bytes of padding a row
  f.height = 2;
  f.table.assign(256, 0);
  f.table[1] = 0x112233;
  f.table[255] = 0xABCDEF;
  f.rows = {1, 255, 0, 1, 1, 9, 9, 9, 255, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0x112233, 0xABCDEF, 0, 0x112233,
                                                             0x112233, 0xABCDEF, 0, 0, 0, 0}));
  // Two used colours: the rows follow the two entries; index 2 lies outside the table.
  f.width = 3;
  f.height = 1;
  f.colours_used = 2;
  f.table = {0x0000FF, 0xFF0000};
  f.data_offset = false;
  f.rows = {1, 0, 2, 0};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0xFF0000, 0x0000FF, 0}));
}

TEST_F(BmpLoader, TopDownRowsAndTheDataOffset) {
  BmpFile f;
  f.height = -2;  // first row in the file is the top
  f.gap = 6;      // pixel data behind a gap that only the data offset skips
  f.rows = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0x060504, 0x030201}));
  EXPECT_EQ(surface_->height, 2);
}

TEST_F(BmpLoader, TruncatedFilesLeaveTheRestBlack) {
  BmpFile f;
  f.width = 2;
  f.height = 2;
  f.rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8};  // the top row is cut inside its first pixel
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0x030201, 0x060504, 0, 0}));
  f.bits = 8;
  f.colours_used = 300;  // a table longer than the file: every pixel black
  f.data_offset = false;
  f.table = {0xFFFFFF};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{0, 0, 0, 0}));
  EXPECT_EQ(host_.lines, "");
}

TEST_F(BmpLoader, ConvertsIntoTheDisplayFormat) {
  ops_ = gfx::PixelOpsFor(gfx::PixelFormat::Rgb565);
  BmpFile f;
  f.rows = {0x10, 0x20, 0x30, 0};
  EXPECT_EQ(Load(f.Bytes()), (std::vector<gfx::DisplayPixel>{ops_->PackRgb(0x30, 0x20, 0x10)}));
}

TEST_F(BmpLoader, EveryComplaintLeavesOneBlackPixel) {
  BmpFile good;
  good.rows = {1, 2, 3, 0};
  const std::vector<uint8_t> bytes = good.Bytes();
  auto with = [&](auto change) {
    BmpFile f = good;
    change(f);
    return f.Bytes();
  };
  std::vector<uint8_t> not_bm = bytes;
  not_bm[1] = 'A';
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string caption;
  };
  const Case cases[] = {
      {"empty file", {}, "Not a BMP :"},
      {"13 bytes", {bytes.begin(), bytes.begin() + 13}, "Not a BMP :"},
      {"not BM", not_bm, "Not a BMP :"},
      {"53 bytes", {bytes.begin(), bytes.begin() + 53}, "Corruption :"},
      {"core header", with([](BmpFile& f) { f.header_size = 12; }), "Format Incompatible :"},
      {"v5 header", with([](BmpFile& f) { f.header_size = 124; }), "Format Incompatible :"},
      {"two planes", with([](BmpFile& f) { f.planes = 2; }), "Format Incompatible :"},
      {"run-length", with([](BmpFile& f) { f.compression = 1; }), "Format Incompatible :"},
      {"16-bit", with([](BmpFile& f) { f.bits = 16; }), "Format Incompatible :"},
      {"4-bit", with([](BmpFile& f) { f.bits = 4; }), "Format Incompatible :"},
      {"65536 wide", with([](BmpFile& f) { f.width = 65536; }), "Format Incompatible :"},
      {"65536 tall", with([](BmpFile& f) { f.height = -65536; }), "Format Incompatible :"},
      {"negative width", with([](BmpFile& f) { f.width = -1; }), "Format Incompatible :"},
      // Sides whose byte size wraps in 32 bits (to 4 bytes at 2 bytes per pixel, to 0 at 4),
      // the same from a top-down file, and a small header that asks for gigabytes.
      {"33025 x 65026", with([](BmpFile& f) {
         f.width = 33025;
         f.height = 65026;
       }),
       "Too large :"},
      {"32768 x 32768", with([](BmpFile& f) {
         f.width = 32768;
         f.height = 32768;
       }),
       "Too large :"},
      {"65535 x -32769", with([](BmpFile& f) {
         f.width = 65535;
         f.height = -32769;
       }),
       "Too large :"},
      {"64000 x 49921 in 54 bytes", with([](BmpFile& f) {
         f.width = 64000;
         f.height = 49921;
         f.rows.clear();
       }),
       "Too large :"},
      {"one pixel over the cap", with([](BmpFile& f) {
         f.width = 4097;
         f.height = 4096;
       }),
       "Too large :"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes), std::vector<gfx::DisplayPixel>{0}) << c.name;
    EXPECT_EQ(surface_->width, 1) << c.name;
    EXPECT_EQ(surface_->frameCount, 1) << c.name;
    EXPECT_EQ(host_.lines, "[" + c.caption + "] " + (folder_ / "picture.bmp").string() + "\n")
        << c.name;
  }
}

TEST_F(BmpLoader, APictureAtTheSizeCapLoadsBlackWhereTheFileEnds) {
  BmpFile f;
  f.width = 4096;
  f.height = -4096;
  f.rows = {1, 2, 3};
  Write("picture.bmp", f.Bytes());
  surface_ = std::make_unique<gfx::CSurface>();
  LoadBmpImage(*surface_, *ops_, "picture.bmp", 0, host_.Files());
  EXPECT_EQ(host_.lines, "");
  EXPECT_EQ(surface_->width, 4096);
  EXPECT_EQ(surface_->height, 4096);
  EXPECT_EQ(uint64_t{surface_->byteSize}, uint64_t{4096} * 4096 * 4);
  // Top-down: the file's first row is the surface's top row.
  EXPECT_EQ(gfx::GetPixel(*surface_, 0, 4095), ops_->PackRgb(3, 2, 1));
  EXPECT_EQ(gfx::GetPixel(*surface_, 1, 4095), 0u);
}

TEST_F(BmpLoader, NamesStayInsideTheGameFolder) {
  BmpFile f;
  f.rows = {1, 2, 3, 0};
  Write("inner.bmp", f.Bytes());
  std::filesystem::create_directories(folder_ / "sub");
  Write("sub/deep.bmp", f.Bytes());
  struct Case {
    std::string name;
    bool loads;
  };
  const Case cases[] = {{"inner.bmp", true},
                        {"sub\\deep.bmp", true},
                        {"sub/deep.bmp", true},
                        {"./sub/../inner.bmp", false},
                        {"../zorvik_bmp/inner.bmp", false},
                        {"/etc/passwd", false},
                        {"\\inner.bmp", false},
                        {"C:inner.bmp", false},
                        {"missing.bmp", false},
                        {"sub", false}};
  for (const Case& c : cases) {
    host_.lines.clear();
    gfx::CSurface s;
    LoadBmpImage(s, *ops_, c.name, 0, host_.Files());
    EXPECT_EQ(host_.lines.empty(), c.loads) << c.name;
    if (!c.loads) {
      const std::string path = folder_.string() + "/" + c.name;
      EXPECT_EQ(host_.lines, "[Inaccessible :] " + path + "\n") << c.name;
      EXPECT_EQ(s.pixelCount, 1u);
    }
  }
}

}  // namespace
}  // namespace res
