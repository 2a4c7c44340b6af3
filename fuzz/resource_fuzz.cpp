// Resource containers: the table, every entry that the loader would read (descrambled and decoded
// as PNG into a surface, then drawn), and the unpacker of `zorvik unpack`.
#include <sstream>
#include <string>

#include "fuzz_target.h"
#include "graphics/blitter.h"
#include "graphics/screen.h"
#include "pack/resource_pack.h"
#include "resources/resource_file.h"

namespace {

int FuzzResource(const uint8_t* data, size_t size) {
  static gfx::Screen screen;
  screen.EnsureOpen();  // 5-6-5
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (uint32_t n : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    std::istringstream in(bytes);
    gfx::CSurface surface;
    if (res::LoadResourceEntry(surface, screen.Ops(), in, 0, n)) {
      gfx::DrawSurface(screen, surface, 10.0f, 20.0f, 0);
    }
    FUZZ_CHECK(uint64_t{surface.width} * surface.height <= gfx::kMaxSurfacePixels);
  }
  try {
    tools::UnpackResources(std::vector<uint8_t>(data, data + size));
  } catch (const tools::PackError&) {
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(resource, FuzzResource)
