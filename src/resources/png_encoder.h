// Encodes 8-bit RGB or RGBA rows (from the top) as a PNG file in memory, and writes a screen's
// frame as a PNG file (screenshots, golden pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/pixel_format.h"

namespace gfx {
class Screen;
}  // namespace gfx

namespace res {

enum class PngChannels : uint8_t { Rgb = 3, Rgba = 4 };

// Empty on failure (a side of 0, or libpng refusing).
std::vector<uint8_t> EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height,
                               PngChannels channels);

// Writes the screen's back buffer as a PNG file, as gfx::CaptureFrameRgb sees it; false when
// it cannot be written.
bool WriteFramePng(const std::string& path, const gfx::Screen& screen);
// The same for another frame in a display format, such as the one on screen.
bool WriteFramePng(const std::string& path, gfx::PixelFormat format, const void* frame);

}  // namespace res
