// Surfaces: creation, frame selection, pixel reads, the colour key, the hit test and the font
// surface of the surface table.
#include <gtest/gtest.h>

#include "graphics/glyphs.h"
#include "graphics_fixture.h"

namespace gfx {
namespace {

using testing::PerFormat;

class Surfaces : public PerFormat {};

TEST_P(Surfaces, CreateFromPixelsSetsEveryField) {
  const uint16_t source[6] = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0, 0x4210};
  CSurface s;
  CreateFromPixels(s, screen.Ops(), source, 3, 2, 0x40, 0);
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.frameCount, 1);  // frame count 0 means one frame
  EXPECT_EQ(s.frameHeight, 2);
  EXPECT_EQ(s.pixelCount, 6u);
  EXPECT_EQ(s.byteSize, 6u * screen.BytesPerPixel());
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(s.zoom, 1.0f);
  EXPECT_EQ(s.mirrorX, 0);
  EXPECT_EQ(s.mirrorY, 0);
  EXPECT_EQ(s.borrowedPixels, 0);
  EXPECT_EQ(s.blendMode, BlendMode::Normal);
  EXPECT_EQ(s.colorKey, screen.Ops().PackRgb(255, 0, 255));
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(s.PixelAt(i), screen.Ops().From555(source[i])) << i;
}

TEST_P(Surfaces, CreateFromPixelsConvertsEachSourceFormat) {
  const uint16_t white565 = 0xFFFF, white444 = 0x0FFF;
  const uint32_t white888 = 0x00FFFFFF;
  CSurface s;
  CreateFromPixels(s, screen.Ops(), &white565, 1, 1, 0x80, 1);
  EXPECT_EQ(s.PixelAt(0), screen.Ops().From565(white565));
  CreateFromPixels(s, screen.Ops(), &white444, 1, 1, 0x200, 1);
  EXPECT_EQ(s.PixelAt(0), screen.Ops().From444(white444));
  CreateFromPixels(s, screen.Ops(), &white888, 1, 1, 0x100, 1);
  EXPECT_EQ(s.PixelAt(0), screen.Ops().From888(white888));
  CreateFromPixels(s, screen.Ops(), &white888, 1, 1, 0x20, 1);  // no such source format: left black
  EXPECT_EQ(s.PixelAt(0), 0u);
}

TEST_P(Surfaces, FrameHeightAndStoredFrameIndex) {
  CSurface s;
  CreateEmpty(s, screen.Ops(), 8, 2048, 256);
  EXPECT_EQ(s.frameHeight, 8);
  CreateEmpty(s, screen.Ops(), 1, 10, 3);
  EXPECT_EQ(s.frameHeight, 3);  // row 9 belongs to no frame

  struct Case {
    int32_t n;
    uint32_t s;
  };
  // Five frames: 0 is the top band (stored 4); n wraps; negative numbers count from band 0.
  const Case five[] = {{0, 4},  {1, 3},  {4, 0},  {5, 4},         {7, 2},        {-1, 1},
                       {-5, 0}, {-6, 1}, {-4, 4}, {INT32_MIN, 3}, {INT32_MAX, 2}};
  CreateEmpty(s, screen.Ops(), 1, 10, 5);
  for (const Case& c : five)
    EXPECT_EQ(StoredFrameIndex(s, c.n), c.s) << "n = " << c.n;
  CreateEmpty(s, screen.Ops(), 1, 10, 1);
  for (const int32_t n : {0, 1, -1, 99, INT32_MIN})
    EXPECT_EQ(StoredFrameIndex(s, n), 0u) << n;
}

TEST_P(Surfaces, GetPixelAndTakeColorKey) {
  // 3 x 2, rows from the bottom: 1 2 3 / 4 5 6.
  auto s = PixelSurface({1, 2, 3, 4, 5, 6}, 3, 2);
  const DisplayPixel key = s->colorKey;
  struct Case {
    uint32_t col, row;
    DisplayPixel expected;
  };
  const Case cases[] = {{0, 0, 1},           {2, 1, 6},   {3, 0, 4} /* next row */,
                        {0, 2, key},         {2, 2, key}, {UINT32_MAX, 0, key},
                        {0, UINT32_MAX, key}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPixel(*s, c.col, c.row), c.expected) << c.col << "," << c.row;

  EXPECT_EQ(TakeColorKey(*s, 9, 9), key);  // outside: unchanged
  EXPECT_EQ(s->colorKey, key);
  EXPECT_EQ(TakeColorKey(*s, 0, 0), 1u);
  EXPECT_EQ(s->colorKey, 1u);
  EXPECT_EQ(GetPixel(*s, 6, 0), 1u);  // outside now reads the new key
}

TEST_P(Surfaces, HitTest) {
  // 4 x 4, two frames of 4 x 2; the top frame (frame 0) is stored in rows 2 and 3.
  // Frame 0 rows (bottom first): 1 1 0 1 / 1 1 1 1. Key is 0.
  auto s = PixelSurface({7, 7, 7, 7, 7, 7, 7, 7, 1, 1, 0, 1, 1, 1, 1, 1}, 4, 4, 2);
  s->colorKey = 0;
  s->x = 10.7f;  // truncated to 10
  s->y = 20.0f;
  struct Case {
    int32_t px, py, frame;
    int hit;
  };
  const Case cases[] = {
      {10, 20, 0, 1},
      {13, 21, 0, 1},
      {14, 20, 0, 0} /* drawn width */,
      {9, 20, 0, 0},
      {12, 20, 0, 0} /* key */,
      {10, 22, 0, 0} /* drawn height */,
      {10, 19, 0, 0},
      {12, 20, 1, 1} /* other band */,
      {12, 20, -1, 0},
      {12, 20, -2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTest(*s, c.px, c.py, c.frame), c.hit) << c.px << "," << c.py << " f" << c.frame;
  }
  s->mirrorX = 1;  // column 2 of the picture now shows at dx 1
  EXPECT_EQ(HitTest(*s, 11, 20, 0), 0);
  EXPECT_EQ(HitTest(*s, 12, 20, 0), 1);
}

TEST_P(Surfaces, PicturesReadTheirColoursAndHitOnlyWhereVisible) {
  // 2 x 2, rows from the top: opaque red, transparent green / half blue, opaque white.
  const std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   0,
                                     0,   0, 255, 128, 255, 255, 255, 255};
  auto s = PictureSurface(rgba, 2, 2);
  ASSERT_EQ(s->width, 2);
  ASSERT_EQ(s->height, 2);
  EXPECT_EQ(GetPixel(*s, 0, 1), screen.Ops().PackRgb(255, 0, 0));  // the top-left pixel
  EXPECT_EQ(GetPixel(*s, 1, 0), screen.Ops().PackRgb(255, 255, 255));
  EXPECT_EQ(HitTest(*s, 0, 1, 0), 1);
  EXPECT_EQ(HitTest(*s, 1, 1, 0), 0);  // alpha 0
  EXPECT_EQ(HitTest(*s, 0, 0, 0), 1);  // partial coverage counts
  EXPECT_EQ(TakeColorKey(*s, 0, 0), screen.Ops().PackRgb(0, 0, 255));
  EXPECT_EQ(HitTest(*s, 0, 0, 0), 0);  // now the key
}

TEST_P(Surfaces, FontSurfaceInTheTable) {
  screen.InitSurfaceTable();
  const CSurface& font = screen.FontSurface();
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 2048);
  EXPECT_EQ(font.frameCount, 256);
  EXPECT_EQ(font.frameHeight, 8);
  EXPECT_EQ(font.colorKey, 0u);
  // 'A' (frame 65) row 4 from the top is 0x7E: ink in columns 1 to 6.
  const uint32_t band = StoredFrameIndex(font, 65);
  EXPECT_EQ(GetPixel(font, 1, band * 8 + 3), screen.Ops().From555(0x7FFF));
  EXPECT_EQ(GetPixel(font, 0, band * 8 + 3), 0u);
  if (GetParam() == PixelFormat::Rgb565) {
    EXPECT_EQ(GetPixel(font, 1, band * 8 + 3), 0xFFDFu);
  }
  for (int n = 1; n < kSurfaceTableSize; ++n) {
    ASSERT_NE(screen.SurfaceTableSlot(n), nullptr);
    EXPECT_EQ(screen.SurfaceTableSlot(n)->pixelCount, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Surfaces, testing::kDisplayFormats,
                         [](const auto& info) { return testing::FormatName(info.param); });

}  // namespace
}  // namespace gfx
