// Text in the built-in font: one cell per byte along a line, starting at the surface's pen (its
// x and y). Every byte up to the first zero takes a cell, control codes included; there is no
// wrapping. Opaque text copies whole cells; coloured text paints only what differs from the
// surface's colour key.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/pixel_format.h"
#include "graphics/screen.h"
#include "graphics/surface.h"

namespace gfx {

void DrawText(Screen& screen, CSurface& surface, std::string_view text);
// The pen moves to the logical point first.
void DrawTextAt(Screen& screen, CSurface& surface, int32_t x, int32_t y, std::string_view text);
void DrawTextColored(Screen& screen, CSurface& surface, std::string_view text, DisplayPixel colour);
void DrawTextColoredAt(Screen& screen, CSurface& surface, float x, float y, std::string_view text,
                       uint8_t r, uint8_t g, uint8_t b);

}  // namespace gfx
