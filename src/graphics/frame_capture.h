// The frame as seen on screen: 8-bit RGB rows from the top, for screenshots and golden tests.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/pixel_format.h"

namespace gfx {

class Screen;

// The screen's back buffer as RGB bytes, the top row first. Channels narrower than 8 bits are
// widened by repeating their top bits, so full intensity stays 255.
std::vector<uint8_t> CaptureFrameRgb(const Screen& screen);
// The same for another frame in a display format, such as the one on screen; all black for
// none.
std::vector<uint8_t> CaptureFrameRgb(PixelFormat format, const void* frame);
// The same as 32-bit pixels 0x00RRGGBB into out (kFramePixelCount of them), for a window.
void CaptureFrameXrgb(PixelFormat format, const void* frame, uint32_t* out);

}  // namespace gfx
