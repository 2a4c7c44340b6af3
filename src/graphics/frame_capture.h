// The frame as seen on screen: 8-bit RGB rows from the top, for screenshots and golden tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// The back buffer as RGB bytes, the top row first. Channels narrower than 8 bits are widened by
// repeating their top bits, so full intensity stays 255.
std::vector<uint8_t> CaptureFrameRgb();
// The same for another frame in the display format, such as the one on screen.
std::vector<uint8_t> CaptureFrameRgb(const void* frame);
// Writes the back buffer as a PNG file; false when it cannot be written.
bool WriteFramePng(const std::string& path);
bool WriteFramePng(const std::string& path, const void* frame);

}  // namespace gfx
