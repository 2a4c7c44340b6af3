// The frame: 240 x 320 pixels in the display format, drawn into a back buffer that the shell
// presents. Rows run bottom-up: row 0 is the bottom line of the screen and pixel (col, row) is
// element row * kFrameWidth + col. The frame also owns the draw target that every blitter
// writes through, the vertical clip band and the frames-per-second count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/pixel_format.h"

namespace gfx {

constexpr int kDisplayScale = 1;
constexpr int kFrameWidth = 240 * kDisplayScale;
constexpr int kFrameHeight = 320 * kDisplayScale;
constexpr int kFramePixelCount = kFrameWidth * kFrameHeight;

// The display's mode check: accepts a screen of the given depth and format flags by installing
// its pixel operations and allocating the back buffer (cleared to 0). Returns nullptr when
// accepted, else the message to show. A 4-4-4 screen is refused: there is no operation set for
// it.
const char* CheckNativeVideoMode(int bits_per_pixel, uint32_t format_flags);
// The accepting half of the check, for a format that has an operation set: false otherwise.
bool OpenFrame(PixelFormat format);

// Opens a 5-6-5 frame when no display has opened one, so drawing without a display (headless
// tools, tests) never meets an empty operation table.
void EnsureFrameOpen();

// 2 or 4; 0 before the frame is open.
int BytesPerPixel();
size_t FrameByteSize();
// The back buffer (kFramePixelCount elements of BytesPerPixel() bytes).
void* BackBuffer();

// Starts a frame: the draw target becomes the back buffer, which is returned.
void* BeginFrame();
void* DrawTarget();
// Fills the whole draw target with PackRgb(r, g, b).
void ClearFrame(uint8_t r, uint8_t g, uint8_t b);
// The display pixel at (col, row) of the back buffer, rows from the bottom.
DisplayPixel FramePixel(int col, int row);

// Counts a presented frame; once the tick count (milliseconds) is more than 1000 past the last
// update, the count becomes the frames per second and starts again.
void CountFrame(uint32_t tick_ms);
uint32_t FramesPerSecond();

// The rows that may be drawn: clip top is the first, clip height their number. The whole frame
// by default.
void SetClipBand(int top, int height);
int ClipTop();
int ClipHeight();

}  // namespace gfx
