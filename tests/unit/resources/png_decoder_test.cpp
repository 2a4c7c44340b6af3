// The PNG decoder: every colour type, depth, interlacing and transparency expands to 8-bit
// RGBA rows from the top; broken files leave the decoded image empty.
#include <gtest/gtest.h>

#include <string>

#include "png_fixture.h"
#include "resources/png_decoder.h"
#include "resources/png_encoder.h"

namespace res {
namespace {

using testing::PngFixture;
using testing::WritePng;

struct DecodeCase {
  const char* name;
  PngFixture fixture;
  std::vector<uint8_t> rgba;  // expected, rows from the top
};

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    PngFixture f;  // 2 x 2 RGBA; the top-left pixel opaque red
    f.width = f.height = 2;
    f.rows = {{255, 0, 0, 255, 0, 255, 0, 0}, {0, 0, 255, 128, 1, 2, 3, 255}};
    cases.push_back({"rgba", f, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 1, 2, 3, 255}});
  }
  {
    PngFixture f;  // RGB without transparency: alpha 255
    f.width = 2;
    f.color_type = PNG_COLOR_TYPE_RGB;
    f.rows = {{10, 20, 30, 40, 50, 60}};
    cases.push_back({"rgb", f, {10, 20, 30, 255, 40, 50, 60, 255}});
  }
  {
    PngFixture f;  // 2-bit palette with tRNS for its first two entries
    f.width = 4;
    f.color_type = PNG_COLOR_TYPE_PALETTE;
    f.bit_depth = 2;
    f.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    f.palette_alpha = {0, 100};
    f.rows = {{0b00011011}};
    cases.push_back(
        {"palette_trns", f, {255, 0, 0, 0, 0, 255, 0, 100, 0, 0, 255, 255, 9, 9, 9, 255}});
  }
  {
    PngFixture f;  // 8-bit grey
    f.width = 2;
    f.color_type = PNG_COLOR_TYPE_GRAY;
    f.rows = {{0, 200}};
    cases.push_back({"grey", f, {0, 0, 0, 255, 200, 200, 200, 255}});
  }
  {
    PngFixture f;  // 1-bit grey with a transparent level
    f.width = 3;
    f.color_type = PNG_COLOR_TYPE_GRAY;
    f.bit_depth = 1;
    f.has_trns_colour = true;
    f.trns_colour.gray = 0;
    f.rows = {{0b10100000}};
    cases.push_back({"grey1_trns", f, {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}});
  }
  {
    PngFixture f;  // grey with alpha
    f.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    f.rows = {{77, 33}};
    cases.push_back({"grey_alpha", f, {77, 77, 77, 33}});
  }
  {
    PngFixture f;  // 16-bit RGBA, big-endian samples, scaled to 8 bits
    f.width = 2;
    f.bit_depth = 16;
    f.rows = {{0xFF, 0xFF, 0x80, 0x80, 0x00, 0xFF, 0xFF, 0xFF,  //
               0x12, 0x12, 0x01, 0x00, 0xFE, 0xFF, 0x00, 0x7F}};
    // Rounded, not cut: 0x00FF gives 1, 0xFEFF gives 254.
    cases.push_back({"rgba16", f, {255, 128, 1, 255, 0x12, 1, 254, 0}});
  }
  {
    PngFixture f;  // 16-bit RGB with a transparent colour
    f.width = 2;
    f.color_type = PNG_COLOR_TYPE_RGB;
    f.bit_depth = 16;
    f.has_trns_colour = true;
    f.trns_colour.red = 0x0101;
    f.trns_colour.green = 0x0202;
    f.trns_colour.blue = 0x0303;
    f.rows = {{1, 1, 2, 2, 3, 3, 0xFF, 0xFF, 0, 0, 0, 0}};
    cases.push_back({"rgb16_trns", f, {1, 2, 3, 0, 255, 0, 0, 255}});
  }
  {
    PngFixture f;  // interlaced 5 x 5, every pixel different
    f.width = f.height = 5;
    f.interlaced = true;
    f.color_type = PNG_COLOR_TYPE_RGB;
    std::vector<uint8_t> expected;
    for (uint8_t r = 0; r < 5; ++r) {
      std::vector<uint8_t> row;
      for (uint8_t c = 0; c < 5; ++c) {
        row.insert(row.end(), {uint8_t(r * 5 + c), uint8_t(r), uint8_t(c)});
        expected.insert(expected.end(), {uint8_t(r * 5 + c), uint8_t(r), uint8_t(c), 255});
      }
      f.rows.push_back(row);
    }
    cases.push_back({"interlaced", f, expected});
  }
  return cases;
}

TEST(PngDecoder, ExpandsEveryKindToRgba) {
  for (const DecodeCase& c : DecodeCases()) {
    const std::vector<uint8_t> png = WritePng(c.fixture);
    ASSERT_FALSE(png.empty()) << c.name;
    PngDecoder decoder;
    ASSERT_TRUE(decoder.Decode(png.data(), png.size())) << c.name;
    EXPECT_EQ(decoder.Width(), c.fixture.width) << c.name;
    EXPECT_EQ(decoder.Height(), c.fixture.height) << c.name;
    const std::vector<uint8_t> got(decoder.Rgba(), decoder.Rgba() + c.rgba.size());
    EXPECT_EQ(got, c.rgba) << c.name;
  }
}

TEST(PngDecoder, StartsEmpty) {
  PngDecoder decoder;
  EXPECT_EQ(decoder.Width(), 0u);
  EXPECT_EQ(decoder.Height(), 0u);
  EXPECT_EQ(decoder.Rgba(), nullptr);
}

// A valid 3 x 2 picture to break in different ways.
std::vector<uint8_t> GoodPng() {
  const uint8_t rgba[3 * 2 * 4] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  return EncodePng(rgba, 3, 2, PngChannels::Rgba);
}

// The offset of a chunk's type in a PNG file.
size_t ChunkAt(const std::vector<uint8_t>& png, const char* type) {
  for (size_t at = 8; at + 8 <= png.size();) {
    const size_t length =
        size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + at + 4)) return at + 4;
    at += 12 + length;
  }
  return 0;
}

TEST(PngDecoder, BrokenFilesLeaveTheImageEmpty) {
  const std::vector<uint8_t> good = GoodPng();
  const size_t ihdr = ChunkAt(good, "IHDR");
  const size_t idat = ChunkAt(good, "IDAT");
  ASSERT_NE(ihdr, 0u);
  ASSERT_NE(idat, 0u);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
  };
  for (const size_t cut : {size_t{12}, ihdr + 10, idat + 2, idat + 10, good.size() - 6}) {
    cases.push_back({"cut at " + std::to_string(cut), {good.begin(), good.begin() + cut}});
  }
  auto patched = [&](const char* name, size_t at, uint8_t value) {
    Case c{name, good};
    c.bytes[at] = value;
    cases.push_back(c);
  };
  patched("bad signature", 1, 'Q');
  patched("IHDR checksum", ihdr + 4 + 13, good[ihdr + 4 + 13] ^ 1);
  patched("IDAT data", idat + 6, good[idat + 6] ^ 0x55);
  patched("colour type 5", ihdr + 4 + 9, 5);
  patched("bit depth 3", ihdr + 4 + 8, 3);
  // Sizes in a header with a good checksum: refused before anything is allocated.
  auto resized = [&](const char* name, uint32_t width, uint32_t height) {
    Case c{name, good};
    for (int i = 0; i < 4; ++i) {
      c.bytes[ihdr + 4 + i] = uint8_t(width >> (24 - 8 * i));
      c.bytes[ihdr + 8 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = testing::ChunkCrc(c.bytes.data() + ihdr, 17);
    for (int i = 0; i < 4; ++i)
      c.bytes[ihdr + 17 + i] = uint8_t(crc >> (24 - 8 * i));
    cases.push_back(c);
  };
  resized("100000 x 1", 100000, 1);
  resized("8192 x 8192", 8192, 8192);  // within the sides, above the pixel limit
  resized("0 x 2", 0, 2);
  for (const Case& c : cases) {
    PngDecoder decoder;
    ASSERT_TRUE(decoder.Decode(good.data(), good.size()));
    EXPECT_FALSE(decoder.Decode(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(decoder.Width(), 0u) << c.name;
    EXPECT_EQ(decoder.Height(), 0u) << c.name;
    EXPECT_EQ(decoder.Rgba(), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace res
