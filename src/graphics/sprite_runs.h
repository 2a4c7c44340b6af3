// SpriteRuns: a decoded picture packed once for drawing. Each row becomes segments of
// (transparent run, opaque run, partial run): transparent runs are skipped, opaque runs are
// copied from pixels already packed in the display format, and only the partial pixels blend,
// with their own share of the mix worked out in advance. The result is exactly that of the
// per-pixel alpha rule.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/blit_plan.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace gfx {

class SpriteRuns {
 public:
  // Packs the surface's decoded image for the installed display format; null when the surface
  // has none.
  static std::unique_ptr<SpriteRuns> Build(const CSurface& surface);

  // Draws the plan when it covers whole rows unscaled and unmirrored in the format the runs
  // were packed for; false leaves the drawing to the general loop.
  bool Draw(const CSurface& surface, const BlitPlan& plan) const;

  // A partial pixel: weight is 255 - alpha; term holds (channel * alpha) / 255 of the
  // picture's colour in each channel field, ready to add.
  struct Rim {
    uint32_t term;
    uint32_t weight;
  };
  // Where a drawn row (counted from the bottom) starts in each array.
  struct RowStart {
    uint32_t segment;
    uint32_t opaque;
    uint32_t rim;
  };

 private:
  template <PixelFormat F>
  static void PackPicture(const CSurface& surface, SpriteRuns& runs);
  template <PixelFormat F>
  void DrawRows(const BlitPlan& plan) const;

  PixelFormat format_{};
  std::vector<RowStart> rows_;
  // Per row: the segment count, then (skip, opaque, partial) lengths per segment.
  std::vector<uint16_t> segments_;
  // Opaque pixels in the display format, 2 or 4 bytes each, back to back.
  std::vector<uint32_t> opaque_;
  std::vector<Rim> rim_;
};

}  // namespace gfx
