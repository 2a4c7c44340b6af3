// The built-in glyph image: 256 cells of 8 x 8 pixels stacked into an 8 x 2048 picture in
// Rgb555, rows from the bottom like a surface's pixels, so cell k (the k-th band from the top)
// is stored in band 255 - k. Background 0x0000, ink 0x7FFF; the cells of codes 0 to 29 and
// 126 to 255 hold only a red marker pixel (0x7C00) at their bottom-left corner.
#pragma once

#include <cstdint>

namespace gfx {

constexpr int kGlyphCellSize = 8;
constexpr int kGlyphImageWidth = 8;
constexpr int kGlyphImageHeight = 2048;

const uint16_t* BuiltInGlyphImage();

}  // namespace gfx
