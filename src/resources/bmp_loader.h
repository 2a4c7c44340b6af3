// Windows bitmap files from the game's folder, uncompressed 8-, 24- and 32-bit, loaded into a
// surface's pixels in the display format. On any problem the user is shown the full path with
// the complaint as caption, and the surface becomes one black pixel.
//
//   file header (14)   "BM", file size, reserved, pixel data offset (+10)
//   info header (40)   size 40 (+14), width (+18), height (+22, negative: rows top-down),
//                      planes 1 (+26), bits per pixel (+28), compression 0 (+30),
//                      colours used (+46)
//   colour table       8-bit files: blue, green, red, reserved per entry
//   pixel rows         each padded to a multiple of 4 bytes
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/pixel_ops.h"
#include "graphics/surface.h"
#include "resources/game_files.h"

namespace res {

// Loads the named file of the game's folder into a surface in the format of ops, reading no
// more than kMaxPictureFileBytes of it. A file that breaks the folder rule is "Inaccessible :",
// like a missing one, and reported by name.
void LoadBmpImage(gfx::CSurface& surface, const gfx::PixelOps& ops, std::string_view name,
                  uint16_t frames, const GameFiles& files);
// The same for a whole file's bytes: the complaint, or null when the picture loaded. Pictures of
// more than gfx::kMaxSurfacePixels pixels are refused ("Too large :").
const char* LoadBmpBytes(gfx::CSurface& surface, const gfx::PixelOps& ops,
                         const std::vector<uint8_t>& file, uint16_t frames);

}  // namespace res
