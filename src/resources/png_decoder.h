// PngDecoder: decodes a whole PNG file held in memory into 8-bit RGBA rows from the top, and
// owns the result. Every colour type, bit depth, interlacing and tRNS transparency expands to
// red, green, blue, alpha; a picture without transparency gets alpha 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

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

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  // width * height pixels of 4 bytes, rows from the top; null while empty.
  const uint8_t* Rgba() const { return rgba_.get(); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::unique_ptr<uint8_t, Free> rgba_;
};

}  // namespace res
