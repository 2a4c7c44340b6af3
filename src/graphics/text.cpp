// Drawing strings cell by cell with the blitters, advancing the surface's pen.
#include "graphics/text.h"

#include "graphics/blitter.h"

namespace gfx {
namespace {

// Draw(x, y, code) draws one cell; the pen advances by the drawn cell width.
template <typename Draw>
void DrawCells(CSurface& surface, std::string_view text, const Draw& draw) {
  // Truncated to whole pixels like the drawn width in HitTest: a width of 5 at zoom 1.5 advances
  // 7, not 7.5.
  const auto advance =
      static_cast<float>(TruncateToInt(static_cast<float>(surface.width) * surface.zoom));
  for (const char ch : text) {
    // A view can hold characters past a NUL; they are neither drawn nor counted in the advance.
    if (ch == '\0') break;
    // Goes through uint8_t because char may be signed: byte 0xE9 must become code 233, not -23.
    draw(surface.x, surface.y, static_cast<int32_t>(static_cast<uint8_t>(ch)));
    surface.x += advance;
  }
}

}  // namespace

// Starts at the surface's current position and leaves it after the last cell, so a following call
// continues the line.
void DrawText(Screen& screen, CSurface& surface, std::string_view text) {
  DrawCells(surface, text,
            [&](float x, float y, int32_t code) { DrawOpaque(screen, surface, x, y, code); });
}

void DrawTextAt(Screen& screen, CSurface& surface, int32_t x, int32_t y, std::string_view text) {
  // Multiplied in 64 bits so that a larger display scale could not overflow the int range.
  surface.x = static_cast<float>(int64_t{x} * kDisplayScale);
  surface.y = static_cast<float>(int64_t{y} * kDisplayScale);
  DrawText(screen, surface, text);
}

void DrawTextColored(Screen& screen, CSurface& surface, std::string_view text,
                     DisplayPixel colour) {
  DrawCells(surface, text, [&](float x, float y, int32_t code) {
    DrawStencil(screen, surface, x, y, colour, code);
  });
}

void DrawTextColoredAt(Screen& screen, CSurface& surface, float x, float y, std::string_view text,
                       uint8_t r, uint8_t g, uint8_t b) {
  surface.x = static_cast<float>(kDisplayScale) * x;
  surface.y = static_cast<float>(kDisplayScale) * y;
  // The colour is packed with this screen's operations, so it is in the format the stencil writes.
  DrawTextColored(screen, surface, text, screen.Ops().PackRgb(r, g, b));
}

}  // namespace gfx
