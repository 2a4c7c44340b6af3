// The three blitters: one frame of a surface drawn into a screen's frame through its draw target,
// with clipping to the frame's width and the clip band, zoom, mirroring and frame selection. They
// differ only in the rule that turns a source pixel into a frame pixel. A surface made for
// another display format than the screen's draws nothing.
#pragma once

#include <cstdint>

#include "graphics/pixel_format.h"
#include "graphics/screen.h"
#include "graphics/surface.h"

namespace gfx {

// The sprite blitter. Normal mode draws the decoded image with its alpha (opaque pixels
// replace, transparent ones leave the frame, the rest blend); a surface without one draws its
// `pixels` with `colorKey` transparent. Additive mode adds every pixel but `colorKey`.
void DrawSurface(Screen& screen, const CSurface& surface, float x, float y, int32_t frame);
// Copies every pixel (additive mode: adds), `colorKey` ignored.
void DrawOpaque(Screen& screen, const CSurface& surface, float x, float y, int32_t frame);
// Paints colour (additive mode: adds it) where the pixel differs from `colorKey`.
void DrawStencil(Screen& screen, const CSurface& surface, float x, float y, DisplayPixel colour,
                 int32_t frame);

}  // namespace gfx
