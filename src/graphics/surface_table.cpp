// The surface table and its font surface.
#include "graphics/surface_table.h"

#include <array>
#include <memory>

#include "graphics/glyphs.h"

namespace gfx {
namespace {

// Holds one process-wide table that owns its surfaces and lends them out by pointer or reference.
// InitSurfaceTable has to run before FontSurface, which dereferences slot 0 unchecked.
std::array<std::unique_ptr<CSurface>, kSurfaceTableSize> g_table;

}  // namespace

// A second call destroys the earlier surfaces, so pointers and references taken before it dangle.
void InitSurfaceTable() {
  auto font = std::make_unique<CSurface>();
  CreateFromPixels(*font, BuiltInGlyphImage(), kGlyphImageWidth, kGlyphImageHeight,
                   static_cast<uint32_t>(PixelFormat::Rgb555), 256);
  font->colorKey = 0;
  g_table[0] = std::move(font);
  for (int n = 1; n < kSurfaceTableSize; ++n) {
    g_table[n] = std::make_unique<CSurface>();
    CreateEmpty(*g_table[n], 1, 1, 1);
  }
}

// The index is not checked: n must be from 0 to kSurfaceTableSize - 1.
CSurface* SurfaceTableSlot(int n) {
  return g_table[n].get();
}
CSurface& FontSurface() {
  return *g_table[0];
}

}  // namespace gfx
