// PngDecoder: decodes a whole PNG file held in memory into 8-bit RGBA rows from the top, and
// owns the result until a surface takes it. Every colour type, bit depth, interlacing and tRNS
// transparency expands to red, green, blue, alpha; a picture without transparency gets alpha 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "graphics/surface.h"

namespace res {

class PngDecoder {
 public:
  // Pictures above this many pixels are refused, so a small file cannot ask for a huge buffer.
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 24;
  // Neither side may exceed what a surface can hold.
  static constexpr uint32_t kMaxSide = 65535;

  // Replaces the decoded image with the picture in bytes; false (and an empty image) when the
  // bytes are not a PNG file that decodes completely.
  bool Decode(const uint8_t* bytes, size_t size);

  uint32_t Width() const { return picture_.width; }
  uint32_t Height() const { return picture_.height; }
  // width * height pixels of 4 bytes, rows from the top; null while empty.
  const uint8_t* Rgba() const { return picture_.rgba.get(); }

  // Hands the decoded image over (a surface keeps it), leaving the decoder empty.
  gfx::RgbaPicture TakePicture() { return std::exchange(picture_, {}); }

 private:
  gfx::RgbaPicture picture_;
};

// A decoded picture always fits a surface.
static_assert(PngDecoder::kMaxPixels == gfx::kMaxSurfacePixels);

}  // namespace res
