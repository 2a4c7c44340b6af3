// Screens: two in one process, in different display formats, draw side by side without seeing
// each other's frame, clip band, frame count or surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/blitter.h"
#include "graphics/frame_capture.h"
#include "graphics/screen.h"
#include "graphics/text.h"

namespace gfx {
namespace {

// The frame pixels that differ from background.
int Drawn(const Screen& screen, DisplayPixel background) {
  int n = 0;
  for (int row = 0; row < kFrameHeight; ++row) {
    for (int col = 0; col < kFrameWidth; ++col)
      n += screen.FramePixel(col, row) != background;
  }
  return n;
}

TEST(Screen, TwoScreensDrawApartInTheirOwnFormats) {
  Screen narrow, wide;
  ASSERT_TRUE(narrow.Open(PixelFormat::Rgb565));
  ASSERT_TRUE(wide.Open(PixelFormat::Rgb888));
  narrow.InitSurfaceTable();
  wide.InitSurfaceTable();
  narrow.ClearFrame(0, 0, 255);
  wide.ClearFrame(255, 0, 0);
  // Only the wide screen narrows its clip band, to rows 100 to 119.
  wide.SetClipBand(100, 20);

  // The same text at the bottom of both, drawn in turns: only the narrow screen shows it.
  DrawTextColoredAt(narrow, narrow.FontSurface(), 0.0f, 0.0f, "H", 255, 255, 255);
  const int ink = Drawn(narrow, 0x001F);
  EXPECT_GT(ink, 0);
  DrawTextColoredAt(wide, wide.FontSurface(), 0.0f, 0.0f, "H", 255, 255, 255);
  DrawTextColoredAt(narrow, narrow.FontSurface(), 8.0f, 0.0f, "H", 255, 255, 255);
  EXPECT_EQ(narrow.FramePixel(1, 1), 0xFFFFu);  // the left stem of the first 'H', in 5-6-5
  EXPECT_EQ(narrow.FramePixel(9, 1), 0xFFFFu);
  EXPECT_EQ(Drawn(narrow, 0x001F), 2 * ink);
  EXPECT_EQ(Drawn(wide, 0x00FF0000), 0);

  // Inside its clip band the wide screen draws in 8-8-8, the narrow one is untouched.
  DrawTextColoredAt(wide, wide.FontSurface(), 0.0f, 100.0f, "H", 0, 255, 0);
  EXPECT_EQ(wide.FramePixel(1, 101), 0x0000FF00u);
  EXPECT_EQ(Drawn(wide, 0x00FF0000), ink);
  EXPECT_EQ(Drawn(narrow, 0x001F), 2 * ink);

  // Each capture reads its own frame in its own format.
  const std::vector<uint8_t> narrow_rgb = CaptureFrameRgb(narrow);
  const std::vector<uint8_t> wide_rgb = CaptureFrameRgb(wide);
  EXPECT_EQ((std::vector<uint8_t>(narrow_rgb.begin(), narrow_rgb.begin() + 3)),
            (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ((std::vector<uint8_t>(wide_rgb.begin(), wide_rgb.begin() + 3)),
            (std::vector<uint8_t>{255, 0, 0}));

  // Frame counts are per screen.
  for (uint32_t tick = 0; tick <= 1100; tick += 100)
    narrow.CountFrame(tick);
  wide.CountFrame(2000);
  EXPECT_EQ(narrow.FramesPerSecond(), 12u);
  EXPECT_EQ(wide.FramesPerSecond(), 1u);
}

TEST(Screen, SurfacesDrawOnlyOnAScreenOfTheirFormat) {
  Screen narrow, wide;
  ASSERT_TRUE(narrow.Open(PixelFormat::Rgb565));
  ASSERT_TRUE(wide.Open(PixelFormat::Rgb888));
  CSurface square;
  CreateEmpty(square, narrow.Ops(), 4, 4, 1);
  narrow.Ops().FillSpan(square.pixels.get(), 16, 255, 255, 0);
  EXPECT_EQ(square.format, PixelFormat::Rgb565);

  // Read as 8-8-8 pixels, its 32 bytes would be 16 pixels of 4 bytes: nothing is drawn.
  DrawOpaque(wide, square, 0.0f, 0.0f, 0);
  DrawSurface(wide, square, 0.0f, 0.0f, 0);
  DrawStencil(wide, square, 0.0f, 0.0f, 0x00FFFFFF, 0);
  EXPECT_EQ(Drawn(wide, 0), 0);
  DrawOpaque(narrow, square, 0.0f, 0.0f, 0);
  EXPECT_EQ(Drawn(narrow, 0), 16);

  // A screen that was never opened has no frame: drawing on it does nothing.
  Screen closed;
  DrawOpaque(closed, square, 0.0f, 0.0f, 0);
  DrawSurface(closed, square, 0.0f, 0.0f, 0);
}

}  // namespace
}  // namespace gfx
