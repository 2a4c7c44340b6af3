// The three operation sets of PixelOps, each instantiated from the channel arithmetic of its
// format.
#include "graphics/pixel_ops.h"

namespace gfx {
namespace {

// Builds one table of function pointers per display format from the channel templates, and
// PixelOpsFor hands out the matching table. The template parameter fixes the storage type and
// channel layout, so the functions never test the format at run time. Indices and counts are in
// pixels of that storage type, 2 or 4 bytes each.
template <PixelFormat F>
struct OpSet {
  using Storage = typename FormatTraits<F>::Storage;

  static void* FillSpan(void* first, uint32_t count, uint8_t r, uint8_t g, uint8_t b) {
    const auto value = static_cast<Storage>(Pack<F>(r, g, b));
    Storage* p = static_cast<Storage*>(first);
    for (uint32_t i = 0; i < count; ++i)
      p[i] = value;
    return p + count;
  }
  static void SetPixelRgb(void* pixels, uint32_t index, uint8_t r, uint8_t g, uint8_t b) {
    static_cast<Storage*>(pixels)[index] = static_cast<Storage>(Pack<F>(r, g, b));
  }
  static void SetPixel(void* pixels, uint32_t index, DisplayPixel value) {
    static_cast<Storage*>(pixels)[index] = static_cast<Storage>(value);
  }
  static DisplayPixel PackRgb(uint8_t r, uint8_t g, uint8_t b) { return Pack<F>(r, g, b); }
  // Conversion pads with zero bits, so 5-5-5 white 0x7FFF becomes 0xFFDF in 5-6-5: green 31 turns
  // into 62, not 63.
  static DisplayPixel From555(uint16_t p) { return Convert<F, PixelFormat::Rgb555>(p); }
  static DisplayPixel From565(uint16_t p) { return Convert<F, PixelFormat::Rgb565>(p); }
  static DisplayPixel From444(uint16_t p) { return Convert<F, PixelFormat::Rgb444>(p); }
  static DisplayPixel From888(uint32_t p) { return Convert<F, PixelFormat::Rgb888>(p); }
  static DisplayPixel AddBlend(DisplayPixel a, DisplayPixel b) { return AddChannels<F>(a, b); }
  // Each quotient is truncated separately, so mixing a 5-bit 31 with itself at alpha 128 gives 15
  // + 15 = 30.
  static DisplayPixel AlphaBlend(DisplayPixel a, DisplayPixel b, uint8_t alpha) {
    return MixChannels<F>(a, b, alpha);
  }

  // The initialisers are positional and must follow the field order of PixelOps. From555, From565
  // and From444 share one signature, so swapping them would still compile.
  static constexpr PixelOps kTable{FillSpan, SetPixelRgb, SetPixel, PackRgb,    From555, From565,
                                   From444,  From888,     AddBlend, AlphaBlend, F};
};

}  // namespace

const PixelOps* PixelOpsFor(PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb555:
      return &OpSet<PixelFormat::Rgb555>::kTable;
    case PixelFormat::Rgb565:
      return &OpSet<PixelFormat::Rgb565>::kTable;
    case PixelFormat::Rgb888:
      return &OpSet<PixelFormat::Rgb888>::kTable;
    // Rgb444 ends up here: it has channel traits for use as a conversion source, but no table.
    default:
      return nullptr;
  }
}

}  // namespace gfx
