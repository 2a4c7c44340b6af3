// Display pixel formats and the channel arithmetic behind every pixel operation. Each format is
// described once by its channel widths and positions; packing, conversion and blending are
// written once against that description and instantiated per format.
//
//   Rgb555   0rrrrrgg gggbbbbb                     (16 bits)
//   Rgb565   rrrrrggg gggbbbbb                     (16 bits)
//   Rgb888   00000000 rrrrrrrr gggggggg bbbbbbbb   (32 bits)
//   Rgb444   0000rrrr ggggbbbb                     (16 bits, source only)
#pragma once

#include <cstdint>
#include <initializer_list>

namespace gfx {

// The codes are those of the display's format flags.
enum class PixelFormat : uint32_t {
  Rgb555 = 0x40,
  Rgb565 = 0x80,
  Rgb888 = 0x100,
  Rgb444 = 0x200,
};

// A pixel of the display format; 16-bit formats use the low 16 bits.
using DisplayPixel = uint32_t;

struct Channel {
  unsigned shift;
  unsigned bits;
  constexpr uint32_t Max() const { return (1u << bits) - 1; }
  constexpr uint32_t Mask() const { return Max() << shift; }
  constexpr uint32_t Get(uint32_t pixel) const { return (pixel >> shift) & Max(); }
};

template <PixelFormat F>
struct FormatTraits;

template <>
struct FormatTraits<PixelFormat::Rgb555> {
  using Storage = uint16_t;
  static constexpr Channel kRed{10, 5}, kGreen{5, 5}, kBlue{0, 5};
};
template <>
struct FormatTraits<PixelFormat::Rgb565> {
  using Storage = uint16_t;
  static constexpr Channel kRed{11, 5}, kGreen{5, 6}, kBlue{0, 5};
};
template <>
struct FormatTraits<PixelFormat::Rgb888> {
  using Storage = uint32_t;
  static constexpr Channel kRed{16, 8}, kGreen{8, 8}, kBlue{0, 8};
};
template <>
struct FormatTraits<PixelFormat::Rgb444> {
  using Storage = uint16_t;
  static constexpr Channel kRed{8, 4}, kGreen{4, 4}, kBlue{0, 4};
};

// The bytes of a stored pixel: the 16-bit formats use 2, Rgb888 4.
constexpr int BytesPerPixel(PixelFormat format) {
  return format == PixelFormat::Rgb888 ? 4 : 2;
}

// Widening fills the new low bits with zero; narrowing drops the low bits.
constexpr uint32_t Rescale(uint32_t value, unsigned from_bits, unsigned to_bits) {
  return to_bits >= from_bits ? value << (to_bits - from_bits) : value >> (from_bits - to_bits);
}

// Truncating packing of 8-bit components.
template <PixelFormat F>
constexpr DisplayPixel Pack(uint32_t r, uint32_t g, uint32_t b) {
  using T = FormatTraits<F>;
  return (Rescale(r & 0xFF, 8, T::kRed.bits) << T::kRed.shift) |
         (Rescale(g & 0xFF, 8, T::kGreen.bits) << T::kGreen.shift) |
         (Rescale(b & 0xFF, 8, T::kBlue.bits) << T::kBlue.shift);
}

// A pixel of format From as a pixel of format To.
template <PixelFormat To, PixelFormat From>
constexpr DisplayPixel Convert(uint32_t pixel) {
  using S = FormatTraits<From>;
  using D = FormatTraits<To>;
  return (Rescale(S::kRed.Get(pixel), S::kRed.bits, D::kRed.bits) << D::kRed.shift) |
         (Rescale(S::kGreen.Get(pixel), S::kGreen.bits, D::kGreen.bits) << D::kGreen.shift) |
         (Rescale(S::kBlue.Get(pixel), S::kBlue.bits, D::kBlue.bits) << D::kBlue.shift);
}

// Per-channel saturating sum; bits of a outside the channels are kept.
template <PixelFormat F>
constexpr DisplayPixel AddChannels(DisplayPixel a, DisplayPixel b) {
  using T = FormatTraits<F>;
  DisplayPixel out = a & ~(T::kRed.Mask() | T::kGreen.Mask() | T::kBlue.Mask());
  for (const Channel c : {T::kRed, T::kGreen, T::kBlue}) {
    const uint32_t sum = (a & c.Mask()) + (b & c.Mask());
    out |= sum >= c.Mask() ? c.Mask() : sum;
  }
  return out;
}

// x / 255 for x in 0..65535, exact.
constexpr uint32_t DivideBy255(uint32_t x) {
  return (x * 0x8081u) >> 23;
}

// Per channel (ca * (255 - alpha)) / 255 + (cb * alpha) / 255, the two quotients truncated
// separately.
template <PixelFormat F>
constexpr DisplayPixel MixChannels(DisplayPixel a, DisplayPixel b, uint32_t alpha) {
  using T = FormatTraits<F>;
  DisplayPixel out = 0;
  for (const Channel c : {T::kRed, T::kGreen, T::kBlue}) {
    out |= (DivideBy255(c.Get(a) * (255 - alpha)) + DivideBy255(c.Get(b) * alpha)) << c.shift;
  }
  return out;
}

}  // namespace gfx
