// PNG pictures: decoded, made into a surface, packed for drawing, drawn and hit-tested.
#include "fuzz_target.h"
#include "graphics/blitter.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "resources/png_decoder.h"

namespace {

int FuzzPng(const uint8_t* data, size_t size) {
  static gfx::Screen screen;
  // The static initialiser opens the screen once, on the first input, and later inputs draw on the
  // same screen.
  static const bool ready = screen.Open(gfx::PixelFormat::Rgb888);
  (void)ready;
  res::PngDecoder decoder;
  const bool decoded = decoder.Decode(data, size);
  FUZZ_CHECK(decoded == (decoder.Rgba() != nullptr));
  // Widened first, since 65536 x 65536 would wrap to 0 in 32 bits.
  FUZZ_CHECK(uint64_t{decoder.Width()} * decoder.Height() <= res::PngDecoder::kMaxPixels);
  gfx::CSurface surface;
  // Runs after a failed decode too, so the surface code also meets that case.
  surface.picture = decoder.TakePicture();
  gfx::CreateFromDecodedImage(surface, screen.Ops(), 0);
  gfx::DrawSurface(screen, surface, -3.0f, 5.0f, 0);
  gfx::HitTest(surface, 1, 1, 0);
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(png, FuzzPng)
