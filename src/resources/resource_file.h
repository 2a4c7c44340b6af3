// Resource files: numbered entries, each a scrambled PNG picture, in a file named
// "sc<scale>_" + the hosted program's name in the game's folder.
//
// Container (integers 32-bit big-endian):
//   +0       N, the entry count (0 or less: no entries)
//   +4       size of entry 0, ..., size of entry N - 1
//   +4 + 4N  the entries' bytes back to back, in entry order
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pixel_ops.h"
#include "graphics/surface.h"
#include "resources/game_files.h"

namespace res {

struct ResourceTable {
  // The sizes that the file holds: at most N, fewer when the file ends inside the table.
  std::vector<uint32_t> sizes;
  uint64_t data_start = 4;  // 4 + 4N, where entry 0 begins
  uint64_t EntryOffset(uint32_t n) const;
};

ResourceTable ReadResourceTable(std::istream& in);

// "sc1_" + name at display scale 1.
std::string ResourceFileName(std::string_view name);

// Loads entry n of the named resource file into the surface, in the format of ops: its decoded
// image and a surface of the picture's size (0 x 0 when the entry is not a PNG, or larger than
// kMaxPictureFileBytes). A missing file, or one that breaks the folder rule (reported by name),
// shows "Resource file not found" and raises the fatal error "Resource not found"; a missing or
// empty entry shows "Can't find this resource id" and leaves a 0 x 0 surface.
void LoadResourceImage(gfx::CSurface& surface, const gfx::PixelOps& ops, std::string_view name,
                       uint16_t frames, uint32_t n, const GameFiles& files);
// The same for a container already open: false (and a 0 x 0 surface) when entry n is missing or
// empty. Only the bytes the container holds are read, whatever its table claims.
bool LoadResourceEntry(gfx::CSurface& surface, const gfx::PixelOps& ops, std::istream& in,
                       uint16_t frames, uint32_t n);

}  // namespace res
