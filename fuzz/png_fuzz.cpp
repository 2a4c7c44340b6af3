// PNG pictures: decoded, made into a surface, packed for drawing, drawn and hit-tested.
#include "fuzz_target.h"
#include "graphics/blitter.h"
#include "graphics/frame.h"
#include "graphics/surface.h"

namespace {

int FuzzPng(const uint8_t* data, size_t size) {
  static const bool ready = gfx::OpenFrame(gfx::PixelFormat::Rgb888);
  (void)ready;
  gfx::CSurface surface;
  const bool decoded = surface.decoder.Decode(data, size);
  FUZZ_CHECK(decoded == (surface.decoder.Rgba() != nullptr));
  FUZZ_CHECK(uint64_t{surface.decoder.Width()} * surface.decoder.Height() <=
             res::PngDecoder::kMaxPixels);
  gfx::CreateFromDecodedImage(surface, 0);
  gfx::DrawSurface(surface, -3.0f, 5.0f, 0);
  gfx::HitTest(surface, 1, 1, 0);
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(png, FuzzPng)
