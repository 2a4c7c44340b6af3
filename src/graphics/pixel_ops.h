// PixelOps: the table of pixel operations of one display format, chosen once when a screen opens
// so that drawing code never tests the format inside its loops.
#pragma once

#include <cstdint>

#include "graphics/pixel_format.h"

namespace gfx {

struct PixelOps {
  // Writes PackRgb(r, g, b) into count pixels; returns the pointer just past the last one.
  void* (*FillSpan)(void* first, uint32_t count, uint8_t r, uint8_t g, uint8_t b);
  void (*SetPixelRgb)(void* pixels, uint32_t index, uint8_t r, uint8_t g, uint8_t b);
  void (*SetPixel)(void* pixels, uint32_t index, DisplayPixel value);
  DisplayPixel (*PackRgb)(uint8_t r, uint8_t g, uint8_t b);
  DisplayPixel (*From555)(uint16_t pixel);
  DisplayPixel (*From565)(uint16_t pixel);
  DisplayPixel (*From444)(uint16_t pixel);
  DisplayPixel (*From888)(uint32_t pixel);
  DisplayPixel (*AddBlend)(DisplayPixel a, DisplayPixel b);
  // a weighted by 255 - alpha, b by alpha.
  DisplayPixel (*AlphaBlend)(DisplayPixel a, DisplayPixel b, uint8_t alpha);
  // The format the operations are for (an empty table says 5-6-5).
  PixelFormat format = PixelFormat::Rgb565;
};

// The operation set of a display format. Only Rgb555, Rgb565 and Rgb888 have one; any other
// code gives null.
const PixelOps* PixelOpsFor(PixelFormat format);

}  // namespace gfx
