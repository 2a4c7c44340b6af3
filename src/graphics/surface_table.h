// The surface table: ten surfaces made at display start-up. Slot 0 is the font surface, made
// from the built-in glyph image with one frame per character code and black as its colour key;
// slots 1 to 9 are 1 x 1 surfaces that nothing else uses.
#pragma once

#include "graphics/surface.h"

namespace gfx {

constexpr int kSurfaceTableSize = 10;

// Builds the table (again, if called twice); needs the pixel operations installed.
void InitSurfaceTable();
// Slot n of the table; null before InitSurfaceTable.
CSurface* SurfaceTableSlot(int n);
CSurface& FontSurface();

}  // namespace gfx
