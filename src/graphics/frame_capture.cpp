// Capturing the back buffer as a picture.
#include "graphics/frame_capture.h"

#include <cstring>

#include "graphics/screen.h"

namespace gfx {
namespace {

// Turns a bottom-up frame in a display format into top-down 8-bit RGB, either as byte triples or
// as 32-bit pixels. The public functions pick a template instance by format, and the row loops
// extract each channel and pass it through Widen. Widen moves the value to the top of the byte and
// copies its high bits into the gap: 5-bit 22 becomes 176, then 176 | (176 >> 5) = 181, and 31
// becomes 255. An 8-bit channel passes through unchanged.
uint8_t Widen(uint32_t value, unsigned bits) {
  uint32_t out = value << (8 - bits);
  for (unsigned filled = bits; filled < 8; filled += bits)
    out |= out >> filled;
  return static_cast<uint8_t>(out);
}

template <PixelFormat F>
void CaptureRows(const void* frame, std::vector<uint8_t>& out) {
  using T = FormatTraits<F>;
  const auto* pixels = static_cast<const typename T::Storage*>(frame);
  size_t o = 0;
  // Counting down flips the picture: the first output row is stored row 319, which starts at
  // element 319 * 240 = 76560.
  for (int row = kFrameHeight - 1; row >= 0; --row) {
    for (int col = 0; col < kFrameWidth; ++col) {
      const DisplayPixel p = pixels[static_cast<size_t>(row) * kFrameWidth + col];
      out[o++] = Widen(T::kRed.Get(p), T::kRed.bits);
      out[o++] = Widen(T::kGreen.Get(p), T::kGreen.bits);
      out[o++] = Widen(T::kBlue.Get(p), T::kBlue.bits);
    }
  }
}

template <PixelFormat F>
void CaptureRowsXrgb(const void* frame, uint32_t* out) {
  using T = FormatTraits<F>;
  const auto* pixels = static_cast<const typename T::Storage*>(frame);
  for (int row = kFrameHeight - 1; row >= 0; --row) {
    const auto* line = pixels + static_cast<size_t>(row) * kFrameWidth;
    // Chosen at compile time; only this format already has the output's layout, so a row can be
    // copied whole as 960 bytes.
    if constexpr (F == PixelFormat::Rgb888) {
      std::memcpy(out, line, size_t{kFrameWidth} * 4);  // already 0x00RRGGBB
      out += kFrameWidth;
    } else {
      for (int col = 0; col < kFrameWidth; ++col) {
        const DisplayPixel p = line[col];
        *out++ = uint32_t{Widen(T::kRed.Get(p), T::kRed.bits)} << 16 |
                 uint32_t{Widen(T::kGreen.Get(p), T::kGreen.bits)} << 8 |
                 Widen(T::kBlue.Get(p), T::kBlue.bits);
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> CaptureFrameRgb(const Screen& screen) {
  return CaptureFrameRgb(screen.Format(), screen.BackBuffer());
}

std::vector<uint8_t> CaptureFrameRgb(PixelFormat format, const void* frame) {
  // The vector starts zeroed, so returning it early for a null frame gives a full-size black
  // picture of 230400 bytes.
  std::vector<uint8_t> out(size_t{kFramePixelCount} * 3);
  if (frame == nullptr) return out;
  switch (format) {
    case PixelFormat::Rgb555:
      CaptureRows<PixelFormat::Rgb555>(frame, out);
      break;
    case PixelFormat::Rgb888:
      CaptureRows<PixelFormat::Rgb888>(frame, out);
      break;
    default:
      CaptureRows<PixelFormat::Rgb565>(frame, out);
      break;
  }
  return out;
}

// Both pointers must be valid here: there is no null check, and out must have room for 76800
// pixels.
void CaptureFrameXrgb(PixelFormat format, const void* frame, uint32_t* out) {
  switch (format) {
    case PixelFormat::Rgb555:
      CaptureRowsXrgb<PixelFormat::Rgb555>(frame, out);
      break;
    case PixelFormat::Rgb888:
      CaptureRowsXrgb<PixelFormat::Rgb888>(frame, out);
      break;
    default:
      CaptureRowsXrgb<PixelFormat::Rgb565>(frame, out);
      break;
  }
}

}  // namespace gfx
