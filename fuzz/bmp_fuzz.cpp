// BMP files: loaded into a surface in a 16-bit display format (where a wrapped byte size is
// smallest), drawn, keyed and hit-tested.
#include <vector>

#include "fuzz_target.h"
#include "graphics/blitter.h"
#include "graphics/screen.h"
#include "resources/bmp_loader.h"

namespace {

// The sides that the header claims (0 when the file is too short to say).
uint64_t ClaimedPixels(const uint8_t* data, size_t size) {
  if (size < 26) return 0;
  auto u32 = [&](size_t at) {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
  };
  const auto height = static_cast<int32_t>(u32(22));
  return uint64_t{u32(18) & 0xFFFF} * static_cast<uint32_t>(height < 0 ? -int64_t{height} : height);
}

int FuzzBmp(const uint8_t* data, size_t size) {
  static gfx::Screen screen;
  screen.EnsureOpen();  // 5-6-5
  // Pictures between 65536 pixels and the cap load like smaller ones, but each costs up to
  // 64 MiB and slows the fuzzer down a hundredfold; the unit tests load one at the cap. Above the
  // cap the loader refuses before allocating, and that is fuzzed.
  const uint64_t claimed = ClaimedPixels(data, size);
  if (claimed > (uint64_t{1} << 16) && claimed <= gfx::kMaxSurfacePixels) return 0;
  gfx::CSurface surface;
  const char* complaint =
      res::LoadBmpBytes(surface, screen.Ops(), std::vector<uint8_t>(data, data + size), 0);
  FUZZ_CHECK(complaint == nullptr || (surface.width == 1 && surface.height == 1));
  FUZZ_CHECK(uint64_t{surface.width} * surface.height <= gfx::kMaxSurfacePixels);
  gfx::DrawSurface(screen, surface, 100.0f, 100.0f, 0);
  gfx::TakeColorKey(surface, 0, 0);
  gfx::HitTest(surface, 101, 101, 0);
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(bmp, FuzzBmp)
