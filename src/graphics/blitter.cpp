// The blitter loops. One template walks the plan for every combination of pixel size, mirror
// flags and pixel rule; a source (the surface's pixels or its decoded image) and a rule are
// plugged into it, so nothing but the rule itself is decided per pixel.
#include "graphics/blitter.h"

#include "graphics/blit_plan.h"
#include "graphics/pixel_ops.h"
#include "graphics/sprite_runs.h"

namespace gfx {
namespace {

// Source pixels from `pixels`, in the display format.
template <typename Pixel>
struct PixelSource {
  const Pixel* base;
  uint32_t width;
  using Row = const Pixel*;
  Row RowAt(uint32_t stored_row) const { return base + size_t{stored_row} * width; }
  static Pixel At(Row row, uint32_t col) { return row[col]; }
};

// Source pixels from the decoded image, whose rows run from the top.
struct RgbaSource {
  const uint8_t* base;
  uint32_t width;
  uint32_t height;
  using Row = const uint8_t*;
  Row RowAt(uint32_t stored_row) const {
    return base + (size_t{height} - 1 - stored_row) * width * 4;
  }
  static const uint8_t* At(Row row, uint32_t col) { return row + size_t{col} * 4; }
};

template <typename Pixel>
struct AlphaRule {
  const PixelOps& ops;
  void operator()(Pixel& dst, const uint8_t* rgba) const {
    const uint8_t alpha = rgba[3];
    if (alpha == 0) return;
    const DisplayPixel colour = ops.PackRgb(rgba[0], rgba[1], rgba[2]);
    dst = static_cast<Pixel>(alpha == 255 ? colour : ops.AlphaBlend(dst, colour, alpha));
  }
};

template <typename Pixel>
struct CopyRule {
  void operator()(Pixel& dst, Pixel src) const { dst = src; }
};

template <typename Pixel>
struct AddRule {
  const PixelOps& ops;
  void operator()(Pixel& dst, Pixel src) const { dst = static_cast<Pixel>(ops.AddBlend(dst, src)); }
};

// Applies Inner to the pixels that differ from the key.
template <typename Pixel, typename Inner>
struct KeyedRule {
  Pixel key;
  Inner inner;
  void operator()(Pixel& dst, Pixel src) const {
    if (src != key) inner(dst, src);
  }
};

// Replaces each source pixel by one colour before Inner sees it.
template <typename Pixel, typename Inner>
struct PaintRule {
  Pixel colour;
  Inner inner;
  void operator()(Pixel& dst, Pixel) const { inner(dst, colour); }
};

template <typename Pixel, bool kMirrorX, bool kMirrorY, typename Source, typename Rule>
void BlitLoop(void* draw_target, const CSurface& surface, const BlitPlan& plan,
              const Source& source, const Rule& rule) {
  Pixel* const target = static_cast<Pixel*>(draw_target);
  const uint32_t band_base = plan.band * surface.frameHeight;
  for (int32_t r = plan.first_row; r < plan.end_row; ++r) {
    const auto sr = static_cast<uint32_t>((r * plan.step) >> 16);
    const uint32_t fr = kMirrorY ? surface.frameHeight - 1 - sr : sr;
    const typename Source::Row row = source.RowAt(band_base + fr);
    Pixel* const out = target + (int64_t{plan.iy} + r) * kFrameWidth + plan.ix;
    int64_t position = plan.first_col * plan.step;
    for (int32_t c = plan.first_col; c < plan.end_col; ++c, position += plan.step) {
      const auto sc = static_cast<uint32_t>(position >> 16);
      const uint32_t fc = kMirrorX ? surface.width - 1 - sc : sc;
      rule(out[c], Source::At(row, fc));
    }
  }
}

template <typename Pixel, typename Source, typename Rule>
void Blit(void* target, const CSurface& surface, const BlitPlan& plan, const Source& source,
          const Rule& rule) {
  const int mirror = (surface.mirrorX ? 1 : 0) | (surface.mirrorY ? 2 : 0);
  switch (mirror) {
    case 0:
      return BlitLoop<Pixel, false, false>(target, surface, plan, source, rule);
    case 1:
      return BlitLoop<Pixel, true, false>(target, surface, plan, source, rule);
    case 2:
      return BlitLoop<Pixel, false, true>(target, surface, plan, source, rule);
    default:
      return BlitLoop<Pixel, true, true>(target, surface, plan, source, rule);
  }
}

// Calls body.template operator()<Pixel>() with the screen's pixel type.
template <typename Body>
void WithPixelType(const Screen& screen, const Body& body) {
  if (screen.BytesPerPixel() == 4) {
    body.template operator()<uint32_t>();
  } else {
    body.template operator()<uint16_t>();
  }
}

template <typename Pixel>
PixelSource<Pixel> PixelsOf(const CSurface& surface) {
  return {reinterpret_cast<const Pixel*>(surface.pixels.get()), surface.width};
}

// The plan for drawing the surface on the screen; nothing when no pixel would be drawn, or when
// the surface's pixels are not in the screen's format (they would be read at the wrong size).
std::optional<BlitPlan> PlanFor(const Screen& screen, const CSurface& surface, float x, float y,
                                int32_t frame) {
  if (surface.format != screen.Format() || screen.DrawTarget() == nullptr) return std::nullopt;
  return PlanBlit(screen, surface, x, y, frame);
}

}  // namespace

void DrawSurface(Screen& screen, const CSurface& surface, float x, float y, int32_t frame) {
  const auto plan = PlanFor(screen, surface, x, y, frame);
  if (!plan) return;
  const PixelOps& ops = screen.Ops();
  void* const target = screen.DrawTarget();
  WithPixelType(screen, [&]<typename Pixel>() {
    const auto key = static_cast<Pixel>(surface.colorKey);
    if (surface.blendMode == BlendMode::Additive) {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface),
                  KeyedRule<Pixel, AddRule<Pixel>>{key, {ops}});
    } else if (surface.HasDecodedImage()) {
      if (surface.runs && surface.runs->Draw(target, surface, *plan)) return;
      const RgbaSource source{surface.picture.rgba.get(), surface.width, surface.height};
      Blit<Pixel>(target, surface, *plan, source, AlphaRule<Pixel>{ops});
    } else {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface),
                  KeyedRule<Pixel, CopyRule<Pixel>>{key, {}});
    }
  });
}

void DrawOpaque(Screen& screen, const CSurface& surface, float x, float y, int32_t frame) {
  const auto plan = PlanFor(screen, surface, x, y, frame);
  if (!plan) return;
  const PixelOps& ops = screen.Ops();
  void* const target = screen.DrawTarget();
  WithPixelType(screen, [&]<typename Pixel>() {
    if (surface.blendMode == BlendMode::Additive) {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface), AddRule<Pixel>{ops});
    } else {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface), CopyRule<Pixel>{});
    }
  });
}

void DrawStencil(Screen& screen, const CSurface& surface, float x, float y, DisplayPixel colour,
                 int32_t frame) {
  const auto plan = PlanFor(screen, surface, x, y, frame);
  if (!plan) return;
  const PixelOps& ops = screen.Ops();
  void* const target = screen.DrawTarget();
  WithPixelType(screen, [&]<typename Pixel>() {
    const auto key = static_cast<Pixel>(surface.colorKey);
    const auto paint = static_cast<Pixel>(colour);
    if (surface.blendMode == BlendMode::Additive) {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface),
                  KeyedRule<Pixel, PaintRule<Pixel, AddRule<Pixel>>>{key, {paint, {ops}}});
    } else {
      Blit<Pixel>(target, surface, *plan, PixelsOf<Pixel>(surface),
                  KeyedRule<Pixel, PaintRule<Pixel, CopyRule<Pixel>>>{key, {paint, {}}});
    }
  });
}

}  // namespace gfx
