// Encodes 8-bit RGB or RGBA rows (from the top) as a PNG file in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace res {

enum class PngChannels : uint8_t { Rgb = 3, Rgba = 4 };

// Empty on failure (a side of 0, or libpng refusing).
std::vector<uint8_t> EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height,
                               PngChannels channels);

}  // namespace res
