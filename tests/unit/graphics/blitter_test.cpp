// The blitters: clipping at every edge, frame selection, mirroring, the pixel rules of each
// mode, and the packed sprite runs against the per-pixel rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "graphics/blitter.h"
#include "graphics/sprite_runs.h"
#include "graphics_fixture.h"

namespace gfx {
namespace {

using testing::PerFormat;

// Draws small surfaces with known pixel values and reads the frame back to check where each pixel
// landed and how it was mixed. Every test starts from a screen that the fixture has just opened
// and cleared to black, so a nonzero pixel means something was drawn there. Columns() gives a
// picture whose values tell which source column or row arrived, and Drawn() counts the result,
// which catches pixels outside the expected area. Where an earlier draw would disturb the next
// check, the frame is cleared or refilled first.
class Blitters : public PerFormat {
 protected:
  // An 8 x 8 surface whose pixel in column c (bottom row) is c + 1, other rows 0x100 + row.
  std::unique_ptr<CSurface> Columns() const {
    // These are raw display words, not packed colours. The largest is 0x107, which fits in 16
    // bits, so the same expected values hold in every tested format. None is 0, so Drawn() misses
    // no pixel of this picture.
    std::vector<DisplayPixel> pixels(64);
    for (int i = 0; i < 64; ++i)
      pixels[i] = i < 8 ? i + 1 : 0x100 + i / 8;
    return PixelSurface(pixels, 8, 8);
  }
  // The frame pixels that differ from 0.
  int Drawn() {
    // The count is against black, so it needs a cleared frame, and a drawn pixel of value 0 goes
    // uncounted.
    int n = 0;
    for (int row = 0; row < kFrameHeight; ++row) {
      for (int col = 0; col < kFrameWidth; ++col)
        n += screen.FramePixel(col, row) != 0;
    }
    return n;
  }
};

TEST_P(Blitters, ClipsAtTheLeftEdge) {
  auto s = Columns();
  // Frame column c shows source column c + 3, which holds c + 4: the visible part runs from 4 to
  // 8.
  DrawOpaque(screen, *s, -3.0f, 0.0f, 0);
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(screen.FramePixel(col, 0), DisplayPixel(col + 4)) << col;
  EXPECT_EQ(screen.FramePixel(5, 0), 0u);
  EXPECT_EQ(Drawn(), 5 * 8);

  screen.ClearFrame(0, 0, 0);
  DrawOpaque(screen, *s, -8.0f, 0.0f, 0);  // W + x = 0
  EXPECT_EQ(Drawn(), 0);
  // The position is cut towards zero. Rounding down would give -8 and put the whole picture off
  // the screen.
  DrawOpaque(screen, *s, -7.5f, 0.0f, 0);  // ix = -7: column 7 lands in column 0
  EXPECT_EQ(screen.FramePixel(0, 0), 8u);
  EXPECT_EQ(Drawn(), 8);
}

TEST_P(Blitters, ClipsAtTheRightTopAndBottomEdges) {
  auto s = Columns();
  // Source columns 0 to 3 fit in frame columns 236 to 239; columns 4 to 7 are cut.
  DrawOpaque(screen, *s, 236.0f, 0.0f, 0);
  EXPECT_EQ(screen.FramePixel(236, 0), 1u);
  EXPECT_EQ(screen.FramePixel(239, 0), 4u);
  EXPECT_EQ(screen.FramePixel(0, 1), 0u);  // nothing wraps into the next row
  EXPECT_EQ(Drawn(), 4 * 8);

  screen.ClearFrame(0, 0, 0);
  DrawOpaque(screen, *s, 0.0f, 316.0f, 0);  // source rows 0 to 3 in frame rows 316 to 319
  EXPECT_EQ(screen.FramePixel(0, 316), 1u);
  EXPECT_EQ(screen.FramePixel(0, 319), 0x103u);
  EXPECT_EQ(Drawn(), 4 * 8);

  screen.ClearFrame(0, 0, 0);
  // Each position is the first with no overlap: past the top, past the right edge, and at -8,
  // where the last source row would be row -1.
  DrawOpaque(screen, *s, 0.0f, 320.0f, 0);
  DrawOpaque(screen, *s, 240.0f, 0.0f, 0);
  DrawOpaque(screen, *s, 0.0f, -8.0f, 0);
  EXPECT_EQ(Drawn(), 0);
  DrawOpaque(screen, *s, 0.0f, -5.0f, 0);  // source rows 5 to 7 in frame rows 0 to 2
  EXPECT_EQ(screen.FramePixel(0, 0), 0x105u);
  EXPECT_EQ(Drawn(), 3 * 8);
}

TEST_P(Blitters, HonoursTheClipBand) {
  auto s = Columns();
  screen.SetClipBand(10, 20);  // rows 10 to 29
  // The picture covers rows 6 to 13 and the band starts at 10, so source rows 0 to 3 are skipped
  // and row 4 is the first one shown.
  DrawOpaque(screen, *s, 0.0f, 6.0f, 0);
  EXPECT_EQ(screen.FramePixel(0, 9), 0u);
  EXPECT_EQ(screen.FramePixel(0, 10), 0x104u);
  // Of rows 26 to 33 only 26 to 29 are in the band, so row 29 shows source row 29 - 26 = 3.
  DrawOpaque(screen, *s, 20.0f, 26.0f, 0);
  EXPECT_EQ(screen.FramePixel(20, 29), 0x103u);
  EXPECT_EQ(screen.FramePixel(20, 30), 0u);
  EXPECT_EQ(Drawn(), 4 * 8 + 4 * 8);
  // These two touch the band without entering it: one starts at row 30, the other ends at row 9.
  DrawOpaque(screen, *s, 40.0f, 30.0f, 0);
  DrawOpaque(screen, *s, 40.0f, 2.0f, 0);
  EXPECT_EQ(Drawn(), 4 * 8 + 4 * 8);
}

TEST_P(Blitters, DrawsTheFrameBottomLeftCornerAndSelectsFrames) {
  // 1 x 3, three one-row frames: stored rows hold 10, 20, 30; frame 0 is the top (30).
  auto s = PixelSurface({10, 20, 30}, 1, 3, 3);
  struct Case {
    int32_t frame;
    DisplayPixel shown;
  };
  // Numbers past the last frame wrap, so 3 is frame 0 again. Negative numbers count from the
  // lowest stored row: -1 gives stored row 1 (20) and -3 wraps to stored row 0 (10).
  for (const Case& c : {Case{0, 30}, {1, 20}, {2, 10}, {3, 30}, {-1, 20}, {-3, 10}}) {
    DrawOpaque(screen, *s, 0.0f, 0.0f, c.frame);
    EXPECT_EQ(screen.FramePixel(0, 0), c.shown) << "frame " << c.frame;
    // Only the chosen one-row frame may appear, not the row stored above it.
    EXPECT_EQ(screen.FramePixel(0, 1), 0u);
  }
}

TEST_P(Blitters, Mirrors) {
  // 2 x 2 rows from the bottom: 1 2 / 3 4.
  auto s = PixelSurface({1, 2, 3, 4}, 2, 2);
  struct Case {
    uint8_t mx, my;
    DisplayPixel bottom_left, bottom_right, top_left;
  };
  // mirrorX turns the rows into 2 1 / 4 3, mirrorY into 3 4 / 1 2, and both into 4 3 / 2 1. No
  // clearing is needed between cases, because an opaque draw replaces all four pixels.
  for (const Case& c : {Case{0, 0, 1, 2, 3}, {1, 0, 2, 1, 4}, {0, 1, 3, 4, 1}, {1, 1, 4, 3, 2}}) {
    s->mirrorX = c.mx;
    s->mirrorY = c.my;
    DrawOpaque(screen, *s, 5.0f, 5.0f, 0);
    EXPECT_EQ(screen.FramePixel(5, 5), c.bottom_left) << int(c.mx) << int(c.my);
    EXPECT_EQ(screen.FramePixel(6, 5), c.bottom_right);
    EXPECT_EQ(screen.FramePixel(5, 6), c.top_left);
  }
}

TEST_P(Blitters, PixelRulesOfEachMode) {
  const PixelOps& ops = screen.Ops();
  const DisplayPixel key = ops.PackRgb(255, 0, 255);
  const DisplayPixel grey = ops.PackRgb(64, 64, 64);
  const DisplayPixel red = ops.PackRgb(200, 0, 0);
  const DisplayPixel back = ops.PackRgb(100, 100, 100);
  auto s = PixelSurface({grey, key}, 2, 1);
  // Additive results depend on what the frame already holds, so every case must start from the
  // same background.
  auto fill = [&] { ops.FillSpan(screen.DrawTarget(), kFramePixelCount, 100, 100, 100); };
  struct Case {
    const char* name;
    BlendMode mode;
    int op;  // 0 DrawSurface, 1 DrawOpaque, 2 DrawStencil
    DisplayPixel left, right;
  };
  const DisplayPixel added = ops.AddBlend(back, grey);
  // The left pixel is an ordinary colour, the right one the key. DrawSurface and DrawStencil leave
  // the background under the key, while DrawOpaque treats the key as a colour like any other. The
  // stencil takes only the shape from the surface: its grey gives way to red.
  const Case cases[] = {
      {"surface normal (keyed pixels)", BlendMode::Normal, 0, grey, back},
      {"surface additive", BlendMode::Additive, 0, added, back},
      {"opaque normal", BlendMode::Normal, 1, grey, key},
      {"opaque additive", BlendMode::Additive, 1, added, ops.AddBlend(back, key)},
      {"stencil normal", BlendMode::Normal, 2, red, back},
      {"stencil additive", BlendMode::Additive, 2, ops.AddBlend(back, red), back},
  };
  for (const Case& c : cases) {
    fill();
    s->blendMode = c.mode;
    if (c.op == 0) DrawSurface(screen, *s, 0.0f, 0.0f, 0);
    if (c.op == 1) DrawOpaque(screen, *s, 0.0f, 0.0f, 0);
    if (c.op == 2) DrawStencil(screen, *s, 0.0f, 0.0f, red, 0);
    EXPECT_EQ(screen.FramePixel(0, 0), c.left) << c.name;
    EXPECT_EQ(screen.FramePixel(1, 0), c.right) << c.name;
  }
}

TEST_P(Blitters, DrawSurfaceBlendsTheDecodedImage) {
  // 3 x 2 rows from the top: opaque (200,100,50), transparent, alpha 128 white /
  //                           alpha 1 white, alpha 254 (10,20,30), opaque black.
  const std::vector<uint8_t> rgba = {200, 100, 50,  255, 9,  9,  9,  0,   255, 255, 255, 128,
                                     255, 255, 255, 1,   10, 20, 30, 254, 0,   0,   0,   255};
  auto s = PictureSurface(rgba, 3, 2);
  const PixelOps& ops = screen.Ops();
  ops.FillSpan(screen.DrawTarget(), kFramePixelCount, 60, 70, 80);
  const DisplayPixel back = ops.PackRgb(60, 70, 80);
  DrawSurface(screen, *s, 7.0f, 9.0f, 0);
  // The top row of the picture is frame row y + 1.
  EXPECT_EQ(screen.FramePixel(7, 10), ops.PackRgb(200, 100, 50));
  EXPECT_EQ(screen.FramePixel(8, 10), back);
  EXPECT_EQ(screen.FramePixel(9, 10), ops.AlphaBlend(back, ops.PackRgb(255, 255, 255), 128));
  // Alpha 1 still goes through the blend. In a 5-bit field the background red is 60 >> 3 = 7, and
  // 7 * 254 / 255 + 31 * 1 / 255 gives 6 + 0, slightly darker than before.
  EXPECT_EQ(screen.FramePixel(7, 9), ops.AlphaBlend(back, ops.PackRgb(255, 255, 255), 1));
  EXPECT_EQ(screen.FramePixel(8, 9), ops.AlphaBlend(back, ops.PackRgb(10, 20, 30), 254));
  // Opaque black must replace the background; a colour value of 0 does not mean transparent.
  EXPECT_EQ(screen.FramePixel(9, 9), 0u);
  if (GetParam() == PixelFormat::Rgb888) {
    screen.ClearFrame(0, 0, 0);
    const std::vector<uint8_t> half = {255, 200, 0, 128};
    DrawSurface(screen, *PictureSurface(half, 1, 1), 0.0f, 0.0f, 0);
    EXPECT_EQ(screen.FramePixel(0, 0), 0x00806400u);  // 255 -> 128, 200 -> 100
  }
}

TEST_P(Blitters, EmptySurfacesDrawNothing) {
  CSurface empty;
  CreateEmpty(empty, screen.Ops(), 0, 0, 0);
  DrawSurface(screen, empty, 0.0f, 0.0f, 0);
  DrawOpaque(screen, empty, 0.0f, 0.0f, 0);
  DrawStencil(screen, empty, 0.0f, 0.0f, 1, 0);
  auto zero = Columns();
  // With a zoom of 0 the drawn size is 0, although the surface does hold pixels.
  zero->zoom = 0.0f;
  DrawOpaque(screen, *zero, 0.0f, 0.0f, 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_P(Blitters, ZoomStaysInsideTheSource) {
  // Nothing sets the zoom, but a zoomed surface must still read only its own pixels.
  for (const float zoom : {0.3f, 0.6f, 1.7f, 2.0f, 3.3f}) {
    // Frame 0 is the upper of two five-row bands, so a row read too far would leave the pixel
    // buffer itself. Several zooms give fractional sizes, such as 3 * 0.3 = 0.9 pixels wide, and
    // the outer positions hang over the frame's edges. No pixel is compared here; the draws only
    // have to finish.
    auto s = PixelSurface(std::vector<DisplayPixel>(3 * 10, 5), 3, 10, 2);
    s->zoom = zoom;
    for (const float x : {-4.0f, 0.0f, 235.0f}) {
      for (const float y : {-4.0f, 0.0f, 315.0f})
        DrawOpaque(screen, *s, x, y, 0);
    }
  }
  auto s = Columns();
  s->zoom = 2.0f;
  screen.ClearFrame(0, 0, 0);
  // Each source pixel covers 2 x 2 frame pixels, so frame column 15 reads source column 7 and
  // frame row 15 reads source row 7.
  DrawOpaque(screen, *s, 0.0f, 0.0f, 0);
  EXPECT_EQ(Drawn(), 16 * 16);
  EXPECT_EQ(screen.FramePixel(15, 0), 8u);
  EXPECT_EQ(screen.FramePixel(15, 15), 0x107u);
}

// A disc with a soft rim over a few colours, as sprites are.
std::vector<uint8_t> DiscPicture(int size, std::mt19937& random) {
  std::vector<uint8_t> rgba(size_t(size) * size * 4);
  const float centre = size / 2.0f, radius = size / 2.0f - 1.0f;
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const float dx = col + 0.5f - centre, dy = row + 0.5f - centre;
      // The distance inside the rim, measured from the pixel's centre; it is negative outside the
      // disc.
      const float edge = radius - std::sqrt(dx * dx + dy * dy);
      // Alpha rises from 0 to 255 as edge goes from -0.5 to 1. At edge 0.25 it is 0.75 / 1.5 *
      // 255, cut to 127.
      const int alpha = edge >= 1.0f ? 255 : edge <= -0.5f ? 0 : int((edge + 0.5f) / 1.5f * 255);
      uint8_t* p = &rgba[(size_t(row) * size + col) * 4];
      // Transparent pixels get random colours too, so one drawn by mistake would show up in a
      // comparison.
      p[0] = uint8_t(random());
      p[1] = uint8_t(random());
      p[2] = uint8_t(random());
      p[3] = uint8_t(alpha);
    }
  }
  return rgba;
}

TEST_P(Blitters, SpriteRunsMatchThePerPixelRule) {
  std::mt19937 random(11);
  const std::vector<uint8_t> picture = DiscPicture(32, random);
  auto packed = PictureSurface(picture, 32, 32);
  // Without runs both passes would take the same path and the comparison would prove nothing.
  ASSERT_NE(packed->runs, nullptr);
  // The same picture without runs goes through the general loop.
  auto plain = PictureSurface(picture, 32, 32);
  plain->runs.reset();
  std::vector<uint8_t> with_runs(screen.FrameByteSize()), without(screen.FrameByteSize());
  // (208, 288) fits exactly into the top right corner, four positions each cross one edge, and the
  // last has fractions to cut.
  const float positions[][2] = {{0, 0},   {100, 150}, {208, 288}, {-5, 40},
                                {220, 3}, {50, -20},  {60, 300},  {100.7f, 99.2f}};
  for (const auto& p : positions) {
    for (int pass = 0; pass < 2; ++pass) {
      // A busy background, the same for both passes.
      std::mt19937 noise(3);
      for (int i = 0; i < kFramePixelCount; ++i) {
        screen.Ops().SetPixelRgb(screen.DrawTarget(), i, uint8_t(noise()), uint8_t(noise()),
                                 uint8_t(noise()));
      }
      DrawSurface(screen, pass == 0 ? *packed : *plain, p[0], p[1], 0);
      std::memcpy(pass == 0 ? with_runs.data() : without.data(), screen.DrawTarget(),
                  screen.FrameByteSize());
    }
    // The comparison covers every byte of the frame, so it also catches pixels changed outside the
    // sprite.
    ASSERT_EQ(with_runs, without) << "at " << p[0] << "," << p[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Blitters, testing::kDisplayFormats,
                         [](const auto& info) { return testing::FormatName(info.param); });

}  // namespace
}  // namespace gfx
