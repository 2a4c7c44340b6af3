// Text in the built-in font: the glyph image's layout, opaque and coloured strings, the pen,
// clipping, and a screenshot of a frame with text and sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/blitter.h"
#include "graphics/frame_capture.h"
#include "graphics/glyphs.h"
#include "graphics/text.h"
#include "graphics_fixture.h"

namespace gfx {
namespace {

using testing::PerFormat;

// Row from_top of the cell of code, one bit per column, bit 7 the leftmost.
uint8_t GlyphRow(int code, int from_top) {
  const uint16_t* row = BuiltInGlyphImage() + ((255 - code) * 8 + 7 - from_top) * kGlyphImageWidth;
  uint8_t bits = 0;
  for (int col = 0; col < 8; ++col)
    bits |= (row[col] == 0x7FFF ? 0x80 : 0) >> col;
  return bits;
}

TEST(GlyphImage, KeepsTheCellLayout) {
  const uint8_t zero[8] = {0x00, 0x3C, 0x46, 0x4A, 0x52, 0x62, 0x3C, 0x00};
  const uint8_t a[8] = {0x00, 0x3C, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};
  const uint8_t g[8] = {0x00, 0x3E, 0x42, 0x42, 0x3E, 0x02, 0x3C, 0x00};
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(GlyphRow('0', r), zero[r]) << r;
    EXPECT_EQ(GlyphRow('A', r), a[r]) << r;
    EXPECT_EQ(GlyphRow('g', r), g[r]) << r;
  }
  const uint16_t* image = BuiltInGlyphImage();
  for (int code = 0; code < 256; ++code) {
    const bool printable = code >= 33 && code <= 125;
    int ink = 0;
    for (int r = 0; r < 8; ++r) {
      const uint8_t bits = GlyphRow(code, r);
      ink += bits != 0;
      if (code == '_') {
        EXPECT_EQ(bits, r == 6 ? 0xFF : 0x00) << "underscore row " << r;
      } else if (printable) {
        EXPECT_EQ(bits & ~0x7E, 0) << "code " << code << " row " << r << " outside columns 1-6";
        if (r == 0 || r == 7) {
          EXPECT_EQ(bits, 0) << "code " << code << " row " << r;
        }
      }
    }
    EXPECT_EQ(ink > 0, printable) << "code " << code;
    // Every pixel is background, ink, or the marker at a marked cell's bottom-left corner.
    const bool marked = code < 30 || code > 125;
    for (int i = 0; i < 64; ++i) {
      const uint16_t p = image[(255 - code) * 64 + i];
      if (i == 0 && marked) {
        EXPECT_EQ(p, 0x7C00) << "code " << code;
      } else {
        EXPECT_TRUE(p == 0 || (printable && p == 0x7FFF)) << "code " << code << " pixel " << i;
      }
    }
  }
  // Every printable glyph is distinct, so no two characters read alike.
  for (int c1 = 33; c1 <= 125; ++c1) {
    for (int c2 = c1 + 1; c2 <= 125; ++c2) {
      bool same = true;
      for (int r = 0; r < 8; ++r)
        same = same && GlyphRow(c1, r) == GlyphRow(c2, r);
      EXPECT_FALSE(same) << c1 << " and " << c2;
    }
  }
}

class Text : public PerFormat {
 protected:
  void SetUp() override {
    PerFormat::SetUp();
    screen.InitSurfaceTable();
  }
  int Drawn(DisplayPixel background) {
    int n = 0;
    for (int row = 0; row < kFrameHeight; ++row) {
      for (int col = 0; col < kFrameWidth; ++col)
        n += screen.FramePixel(col, row) != background;
    }
    return n;
  }
};

TEST_P(Text, LoadingCoversTenCellsAtTheBottomLeft) {
  screen.ClearFrame(0, 0, 255);
  CSurface& font = screen.FontSurface();
  DrawTextAt(screen, font, 0, 0, "Loading...");
  EXPECT_EQ(font.x, 80.0f);
  EXPECT_EQ(font.y, 0.0f);
  const DisplayPixel blue = screen.Ops().PackRgb(0, 0, 255);
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 81; ++col) {
      const bool inside = row < 8 && col < 80;
      EXPECT_EQ(screen.FramePixel(col, row) != blue, inside) << col << "," << row;
    }
  }
  // 'L' is the first cell: its left column is ink from row 1 to 6 from the top.
  const DisplayPixel white = screen.Ops().From555(0x7FFF);
  EXPECT_EQ(screen.FramePixel(1, 6), white);
  EXPECT_EQ(screen.FramePixel(1, 1), white);
  EXPECT_EQ(screen.FramePixel(1, 7), 0u);
  EXPECT_EQ(screen.FramePixel(0, 6), 0u);
}

TEST_P(Text, EmptyStringsAndTheStopByte) {
  CSurface& font = screen.FontSurface();
  DrawTextAt(screen, font, 30, 40, "");
  EXPECT_EQ(font.x, 30.0f);
  EXPECT_EQ(font.y, 40.0f);
  EXPECT_EQ(Drawn(0), 0);
  DrawTextColored(screen, font, std::string_view("A\0B", 3), screen.Ops().PackRgb(255, 255, 255));
  EXPECT_EQ(font.x, 38.0f);  // the zero byte ends the string
}

TEST_P(Text, ColouredTextPaintsInkAndMarkersOnly) {
  const DisplayPixel colour = screen.Ops().PackRgb(0, 255, 0);
  CSurface& font = screen.FontSurface();
  DrawTextColoredAt(screen, font, 10.0f, 20.0f, "\xC8 ", 0, 255, 0);  // 200 and a space
  EXPECT_EQ(Drawn(0), 1);
  EXPECT_EQ(screen.FramePixel(10, 20), colour);  // the marker: the cell's bottom-left corner
  EXPECT_EQ(font.x, 26.0f);

  screen.ClearFrame(0, 0, 0);
  DrawTextAt(screen, font, 10, 20,
             "\xC8 ");  // opaque: a black cell with one red pixel, a black cell
  EXPECT_EQ(Drawn(0), 1);
  EXPECT_EQ(screen.FramePixel(10, 20), screen.Ops().From555(0x7C00));
}

TEST_P(Text, BraceAndTildeCells) {
  CSurface& font = screen.FontSurface();
  const DisplayPixel white = screen.Ops().PackRgb(255, 255, 255);
  DrawTextColoredAt(screen, font, 0.0f, 0.0f, "\x7C\x7D", 255, 255, 255);
  for (int code : {124, 125}) {
    const int left = (code - 124) * 8;
    for (int from_top = 0; from_top < 8; ++from_top) {
      for (int col = 0; col < 8; ++col) {
        const bool ink = GlyphRow(code, from_top) & (0x80 >> col);
        EXPECT_EQ(screen.FramePixel(left + col, 7 - from_top) == white, ink) << code;
      }
    }
  }
  // The closing brace is the opening one mirrored; the tilde is a wave two rows high.
  for (int r = 0; r < 8; ++r) {
    uint8_t mirrored = 0;
    for (int col = 0; col < 8; ++col)
      mirrored |= ((GlyphRow('{', r) >> col) & 1) << (7 - col);
    EXPECT_EQ(GlyphRow(124, r), mirrored) << r;
    EXPECT_EQ(GlyphRow(125, r) != 0, r == 3 || r == 4) << r;
  }
}

TEST_P(Text, ClippedAtTheLeftEdge) {
  CSurface& font = screen.FontSurface();
  DrawTextColoredAt(screen, font, -4.0f, 0.0f, "H", 255, 255, 255);
  // 'H' is #....# in columns 1 to 6: only its right half (columns 4 to 7) shows.
  const DisplayPixel white = screen.Ops().PackRgb(255, 255, 255);
  EXPECT_EQ(screen.FramePixel(2, 6), white);  // column 6 of the cell
  EXPECT_EQ(screen.FramePixel(0, 6), 0u);
  EXPECT_EQ(Drawn(0), 6 + 2);  // the right stem and two more pixels of the bar
  EXPECT_EQ(font.x, 4.0f);
}

TEST_P(Text, ScreenshotShowsTheFrameUpright) {
  screen.ClearFrame(20, 40, 80);
  CSurface& font = screen.FontSurface();
  DrawTextColoredAt(screen, font, 8.0f, 300.0f, "SCORE 01234", 255, 255, 0);
  DrawTextColoredAt(screen, font, 8.0f, 288.0f, "abcdefghijklmnopqrstuvwxyz", 255, 255, 255);
  DrawTextColoredAt(screen, font, 8.0f, 276.0f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 255, 255, 255);
  DrawTextColoredAt(screen, font, 8.0f, 264.0f, "0123456789 !\"#$%&'()*+,-./:;", 200, 200, 255);
  DrawTextColoredAt(screen, font, 8.0f, 252.0f, "<=>?@[\\]^_`{\x7C\x7D", 200, 200, 255);
  DrawTextAt(screen, font, 0, 0, "Loading...");
  // Three overlapping discs with soft rims.
  std::vector<uint8_t> disc(32 * 32 * 4);
  for (int row = 0; row < 32; ++row) {
    for (int col = 0; col < 32; ++col) {
      const float dx = col - 15.5f, dy = row - 15.5f;
      const float edge = 15.0f - std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &disc[(row * 32 + col) * 4];
      p[0] = uint8_t(255 - row * 6);
      p[1] = uint8_t(col * 6);
      p[2] = 128;
      p[3] = edge >= 1 ? 255 : edge <= 0 ? 0 : uint8_t(edge * 255);
    }
  }
  auto sprite = PictureSurface(disc, 32, 32);
  for (const float x : {60.0f, 80.0f, 100.0f})
    DrawSurface(screen, *sprite, x, 150.0f + x / 4, 0);

  const std::vector<uint8_t> rgb = CaptureFrameRgb(screen);
  // The picture starts with the top screen row: the background there...
  EXPECT_NEAR(rgb[0], 20, 7);
  EXPECT_NEAR(rgb[1], 40, 7);
  EXPECT_NEAR(rgb[2], 80, 7);
  // ...and ends with the bottom one, where the loading text's first 'L' has its foot.
  const size_t foot = size_t(kFrameHeight - 2) * kFrameWidth * 3;  // row 1 from the bottom
  EXPECT_GE(rgb[foot + 3], 248);                                   // column 1: ink
  EXPECT_LE(rgb[foot], 7);                                         // column 0: background

  const auto path = std::filesystem::path(::testing::TempDir()) /
                    ("zorvik_screenshot_" + testing::FormatName(GetParam()) + ".png");
  ASSERT_TRUE(res::WriteFramePng(path.string(), screen));
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
  res::PngDecoder decoded;
  ASSERT_TRUE(decoded.Decode(png.data(), png.size()));
  ASSERT_EQ(decoded.Width(), uint32_t(kFrameWidth));
  ASSERT_EQ(decoded.Height(), uint32_t(kFrameHeight));
  for (size_t i = 0; i < size_t(kFramePixelCount); i += 997) {
    EXPECT_EQ(decoded.Rgba()[i * 4], rgb[i * 3]) << i;
    EXPECT_EQ(decoded.Rgba()[i * 4 + 3], 255) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Text, testing::kDisplayFormats,
                         [](const auto& info) { return testing::FormatName(info.param); });

}  // namespace
}  // namespace gfx
