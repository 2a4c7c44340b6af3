// The pixel operations of each display format, against the examples they must reproduce and a
// plain reference for the blends.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "graphics/pixel_ops.h"
#include "graphics/screen.h"

namespace gfx {
namespace {

using F = PixelFormat;

// Checks the pixel operations of each display format: packing, conversion, blending and span
// filling, and then how a screen chooses its format. Most tests walk a table of worked examples,
// fetch the operation set with PixelOpsFor, and compare raw pixel words. Alpha blending is also
// compared with a plain per-channel formula on random pixels. PixelOpsFor can return null, so its
// result is checked before it is dereferenced.
struct PackCase {
  uint8_t r, g, b;
  uint32_t rgb555, rgb565, rgb888;
};

// Low bits are dropped, not rounded. For 10 the 5-bit fields hold 10 >> 3 = 1 and the 6-bit green
// holds 10 >> 2 = 2, which gives 0x0841 in 5-6-5. In the row {7, 3, 7} each channel is the largest
// that still vanishes in 5-6-5.
const PackCase kPackCases[] = {
    {255, 255, 255, 0x7FFF, 0xFFFF, 0x00FFFFFF},
    {255, 0, 255, 0x7C1F, 0xF81F, 0x00FF00FF},
    {127, 127, 127, 0x3DEF, 0x7BEF, 0x007F7F7F},
    {10, 10, 10, 0x0421, 0x0841, 0x000A0A0A},
    {0, 0, 0, 0, 0, 0},
    {7, 3, 7, 0, 0, 0x00070307},
    {0, 255, 0, 0x03E0, 0x07E0, 0x0000FF00},
};

TEST(PixelOps, PackRgbTruncates) {
  for (const PackCase& c : kPackCases) {
    for (const auto& [format, expected] :
         {std::pair{F::Rgb555, c.rgb555}, {F::Rgb565, c.rgb565}, {F::Rgb888, c.rgb888}}) {
      ASSERT_NE(PixelOpsFor(format), nullptr);
      const PixelOps& ops = *PixelOpsFor(format);
      EXPECT_EQ(ops.PackRgb(c.r, c.g, c.b), expected)
          << int(c.r) << "," << int(c.g) << "," << int(c.b) << " format " << int(format);
      // The word starts with every byte nonzero, so in 8-8-8 the test also proves that the top
      // byte is written as 0. A 16-bit format writes only pixel 0, which is the low half of the
      // word on a little-endian machine, hence the mask below.
      uint32_t word = 0xDEADBEEF;
      ops.SetPixelRgb(&word, 0, c.r, c.g, c.b);
      const uint32_t stored = format == F::Rgb888 ? word : (word & 0xFFFF);
      EXPECT_EQ(stored, expected);
    }
  }
}

// The pixel in is in the source format, and out is the same pixel in the display format.
struct ConvertCase {
  F display;
  F source;
  uint32_t in, out;
};

// A wider field gets zeros in its new low bits, so white does not stay full white: 31 << 3 is
// 0xF8, not 0xFF. From 5-5-5 to 5-6-5 green becomes 31 << 1 = 62, which gives 0xFFDF. A narrower
// field loses its low bits.
const ConvertCase kConvertCases[] = {
    {F::Rgb888, F::Rgb555, 0x7FFF, 0x00F8F8F8},     {F::Rgb565, F::Rgb555, 0x7FFF, 0xFFDF},
    {F::Rgb555, F::Rgb555, 0x7FFF, 0x7FFF},         {F::Rgb888, F::Rgb565, 0xFFFF, 0x00F8FCF8},
    {F::Rgb555, F::Rgb565, 0xFFFF, 0x7FFF},         {F::Rgb565, F::Rgb565, 0x1234, 0x1234},
    {F::Rgb888, F::Rgb888, 0x00123456, 0x00123456}, {F::Rgb555, F::Rgb888, 0x00FFFFFF, 0x7FFF},
    {F::Rgb565, F::Rgb888, 0x00FFFFFF, 0xFFFF},     {F::Rgb565, F::Rgb888, 0x00080400, 0x0820},
    {F::Rgb888, F::Rgb444, 0x0FFF, 0x00F0F0F0},     {F::Rgb555, F::Rgb444, 0x0FFF, 0x7BDE},
    {F::Rgb565, F::Rgb444, 0x0FFF, 0xF79E},         {F::Rgb565, F::Rgb555, 0x7C00, 0xF800},
    {F::Rgb555, F::Rgb565, 0x07E0, 0x03E0},         {F::Rgb888, F::Rgb565, 0x0821, 0x00080408},
};

TEST(PixelOps, ConversionsShiftWithoutReplicating) {
  for (const ConvertCase& c : kConvertCases) {
    ASSERT_NE(PixelOpsFor(c.display), nullptr);
    const PixelOps& ops = *PixelOpsFor(c.display);
    uint32_t got = 0;
    // Each source format has its own conversion; the display format is already fixed by the choice
    // of ops.
    switch (c.source) {
      case F::Rgb555:
        got = ops.From555(static_cast<uint16_t>(c.in));
        break;
      case F::Rgb565:
        got = ops.From565(static_cast<uint16_t>(c.in));
        break;
      case F::Rgb444:
        got = ops.From444(static_cast<uint16_t>(c.in));
        break;
      case F::Rgb888:
        got = ops.From888(c.in);
        break;
    }
    EXPECT_EQ(got, c.out) << std::hex << "display " << int(c.display) << " source " << int(c.source)
                          << " in 0x" << c.in;
  }
}

struct BlendCase {
  F display;
  uint32_t a, b;
  // Wider than the uint8_t that AlphaBlend takes, so that -1 stays distinct from the real alphas 0
  // to 255.
  int alpha;  // -1: AddBlend
  uint32_t out;
};

// Sums stop at the field's maximum and never carry into the next field: blue 16 + 16 in 5-6-5
// gives 31 and leaves green at 0. In a mix, alpha is the weight of b, so 0 keeps the fields of a
// and 255 gives those of b. Green 63 against 0 at alpha 128 is 63 * 127 / 255, cut to 31, or
// 0x03E0.
const BlendCase kBlendCases[] = {
    {F::Rgb565, 0xF800, 0x0800, -1, 0xF800},
    {F::Rgb565, 0x0010, 0x0010, -1, 0x001F},
    {F::Rgb888, 0x00800000, 0x00800000, -1, 0x00FF0000},
    {F::Rgb888, 0x00010203, 0x00FEFDFC, -1, 0x00FFFFFF},
    {F::Rgb555, 0x4210, 0x4210, -1, 0x7FFF},  // 16 + 16 reaches the field's maximum
    {F::Rgb555, 0x0421, 0x0421, -1, 0x0842},
    {F::Rgb555, 0x8000, 0x0001, -1, 0x8001},  // bits outside the fields come from a
    {F::Rgb888, 0x00FFFFFF, 0, 128, 0x007F7F7F},
    {F::Rgb888, 0x12345678, 0x00ABCDEF, 0, 0x00345678},  // rebuilt: the top byte goes
    {F::Rgb888, 0x00123456, 0x00ABCDEF, 255, 0x00ABCDEF},
    {F::Rgb565, 0x07E0, 0, 128, 0x03E0},
    {F::Rgb565, 0x1234, 0xFEDC, 0, 0x1234},
    {F::Rgb565, 0x1234, 0xFEDC, 255, 0xFEDC},
    {F::Rgb555, 0x7FFF, 0x0000, 1, 0x7BDE},                // 31 * 254 / 255 truncates to 30
    {F::Rgb888, 0x00FFFFFF, 0x00FFFFFF, 128, 0x00FFFFFF},  // 127 + 128: never above the max
    {F::Rgb888, 0x00C80000, 0x00C80000, 100, 0x00C70000},  // 121 + 78: each quotient cut
};

TEST(PixelOps, BlendExamples) {
  for (const BlendCase& c : kBlendCases) {
    ASSERT_NE(PixelOpsFor(c.display), nullptr);
    const PixelOps& ops = *PixelOpsFor(c.display);
    const uint32_t got = c.alpha < 0 ? ops.AddBlend(c.a, c.b)
                                     : ops.AlphaBlend(c.a, c.b, static_cast<uint8_t>(c.alpha));
    EXPECT_EQ(got, c.out) << std::hex << "a 0x" << c.a << " b 0x" << c.b << std::dec << " alpha "
                          << c.alpha << " format " << int(c.display);
  }
}

// A channel of the mix, written out as plainly as possible.
uint32_t MixReference(uint32_t ca, uint32_t cb, uint32_t alpha) {
  // The two divisions must stay separate. Mixing 31 with 31 at alpha 1 gives 30 + 0 = 30, while
  // one division of the whole sum would give 31.
  return (ca * (255 - alpha)) / 255 + (cb * alpha) / 255;
}

TEST(PixelOps, AlphaBlendMatchesPlainDivisionForEveryAlpha) {
  struct Field {
    unsigned shift, bits;
  };
  // The fields are listed as red, green, blue, each with its lowest bit and its width.
  const std::pair<F, std::array<Field, 3>> formats[] = {
      {F::Rgb555, {{{10, 5}, {5, 5}, {0, 5}}}},
      {F::Rgb565, {{{11, 5}, {5, 6}, {0, 5}}}},
      {F::Rgb888, {{{16, 8}, {8, 8}, {0, 8}}}},
  };
  // A fixed seed repeats the same pixel pairs on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (const auto& [format, fields] : formats) {
    ASSERT_NE(PixelOpsFor(format), nullptr);
    const PixelOps& ops = *PixelOpsFor(format);
    // Keeps the random pixels to bits that belong to a field. The expected value is built from
    // fields alone, so a stray bit 15 in 5-5-5 would have no counterpart in it.
    const uint32_t all = format == F::Rgb888 ? 0xFFFFFF : (format == F::Rgb555 ? 0x7FFF : 0xFFFF);
    for (int alpha = 0; alpha < 256; ++alpha) {
      for (int n = 0; n < 200; ++n) {
        const uint32_t a = random() & all, b = random() & all;
        uint32_t expected = 0;
        for (const Field& f : fields) {
          const uint32_t max = (1u << f.bits) - 1;
          const uint32_t mixed = MixReference((a >> f.shift) & max, (b >> f.shift) & max, alpha);
          // A channel above its maximum would spill into the next field when it is put together
          // below.
          ASSERT_LE(mixed, max);
          expected |= mixed << f.shift;
        }
        ASSERT_EQ(ops.AlphaBlend(a, b, static_cast<uint8_t>(alpha)), expected)
            << std::hex << a << " " << b << " " << alpha;
      }
    }
  }
}

TEST(PixelOps, FillSpanWritesCountPixelsAndReturnsTheEnd) {
  ASSERT_NE(PixelOpsFor(F::Rgb565), nullptr);
  const PixelOps& ops565 = *PixelOpsFor(F::Rgb565);
  uint16_t span[4] = {1, 2, 3, 4};
  // A count of 0 writes nothing and returns the start. In the next call the end is three pixels
  // on, and span[3] keeps its 4, which shows that the fill stops in time.
  EXPECT_EQ(ops565.FillSpan(span, 0, 255, 255, 255), static_cast<void*>(span));
  EXPECT_EQ(span[0], 1);
  EXPECT_EQ(ops565.FillSpan(span, 3, 255, 0, 255), static_cast<void*>(span + 3));
  EXPECT_EQ(span[0], 0xF81F);
  EXPECT_EQ(span[2], 0xF81F);
  EXPECT_EQ(span[3], 4);
  ops565.SetPixel(span, 3, 0xABCD1234);  // a 16-bit display keeps the low half
  EXPECT_EQ(span[3], 0x1234);

  ASSERT_NE(PixelOpsFor(F::Rgb888), nullptr);
  // The second word is a guard: it must still hold 9 after a fill of one pixel.
  uint32_t words[2] = {0, 9};
  EXPECT_EQ(PixelOpsFor(F::Rgb888)->FillSpan(words, 1, 1, 2, 3), static_cast<void*>(words + 1));
  EXPECT_EQ(words[0], 0x00010203u);
  EXPECT_EQ(words[1], 9u);
}

TEST(PixelOps, OnlyThreeFormatsHaveAnOperationSet) {
  for (const F format : {F::Rgb555, F::Rgb565, F::Rgb888}) {
    ASSERT_NE(PixelOpsFor(format), nullptr);
    EXPECT_EQ(PixelOpsFor(format)->format, format);
  }
  // 4-4-4 can be a source format for From444 but not a display format.
  EXPECT_EQ(PixelOpsFor(F::Rgb444), nullptr);
  EXPECT_EQ(PixelOpsFor(static_cast<F>(0x20)), nullptr);
  Screen screen;
  ASSERT_TRUE(screen.Open(F::Rgb565));
  // The screen is already open here, and a refused format must not disturb it.
  EXPECT_FALSE(screen.Open(F::Rgb444));
  EXPECT_EQ(screen.Format(), F::Rgb565);  // the installed set stays
  EXPECT_EQ(screen.Ops().PackRgb(255, 255, 255), 0xFFFFu);
}

// For refused modes format and bytes_per_pixel are only fillers; the test does not read them.
struct ModeCase {
  int bits;
  uint32_t flags;
  const char* message;  // null: accepted
  F format;
  int bytes_per_pixel;
};

TEST(PixelOps, NativeModeCheck) {
  // With 16 bits, 0xC0 sets both the 0x40 and the 0x80 flag, and 5-5-5 wins. With 32 bits, 0x140
  // is refused although it contains the accepted 0x100, so an extra flag can spoil a mode.
  const ModeCase cases[] = {
      {16, 0x40, nullptr, F::Rgb555, 2},
      {16, 0xC0, nullptr, F::Rgb555, 2},
      {16, 0x80, nullptr, F::Rgb565, 2},
      {32, 0x100, nullptr, F::Rgb888, 4},
      {16, 0x200, "Incompatible 16bits native video mode format.", F::Rgb565, 0},
      {16, 0x20, "Incompatible 16bits native video mode format.", F::Rgb565, 0},
      {32, 0x140, "Incompatible 32bits native video mode format.", F::Rgb565, 0},
      {24, 0x20, "Incompatible native video mode format.", F::Rgb565, 0},
  };
  for (const ModeCase& c : cases) {
    // A new screen for each case, so that a format accepted earlier cannot hide a refusal.
    Screen screen;
    const char* message = screen.CheckNativeVideoMode(c.bits, c.flags);
    if (c.message == nullptr) {
      EXPECT_EQ(message, nullptr) << c.bits << " " << c.flags;
      EXPECT_EQ(screen.Format(), c.format);
      EXPECT_EQ(screen.BytesPerPixel(), c.bytes_per_pixel);
      EXPECT_EQ(screen.FrameByteSize(), size_t{kFramePixelCount} * c.bytes_per_pixel);
    } else {
      // The message must exist before its text is compared, so this check ends the test on null.
      ASSERT_NE(message, nullptr) << c.bits << " " << c.flags;
      EXPECT_EQ(screen.BytesPerPixel(), 0);  // a refused mode leaves the screen closed
      EXPECT_STREQ(message, c.message);
    }
  }
}

}  // namespace
}  // namespace gfx
