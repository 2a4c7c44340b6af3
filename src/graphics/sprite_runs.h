// SpriteRuns: a decoded picture packed once for drawing, so that opaque runs are copies,
// transparent runs are skipped and only the partial pixels of the rim blend. Each row holds
// (gap, opaque run) pairs, the opaque pixels already in the display format; the rim pixels of
// the whole picture sit in arrays of their own (position, the frame pixel's factor, the
// picture's share) and blend in batches after the copies. The result is exactly that of the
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
  // Packs the surface's decoded image for the surface's display format; null when the surface
  // has none.
  static std::unique_ptr<SpriteRuns> Build(const CSurface& surface);

  // Draws the plan into target, a frame in the surface's format, when it covers whole rows
  // unscaled and unmirrored in the format the runs were packed for; false leaves the drawing to
  // the general loop.
  bool Draw(void* target, const CSurface& surface, const BlitPlan& plan) const;

 private:
  // Where a drawn row (counted from the bottom) starts in each array.
  struct RowStart {
    uint32_t segment;
    uint32_t opaque;
    uint32_t rim;
  };

  template <PixelFormat F>
  static void PackPicture(const CSurface& surface, SpriteRuns& runs);
  template <PixelFormat F>
  void DrawRows(void* target, const BlitPlan& plan) const;

  PixelFormat format_{};
  // One more than the rows, so row r's entries end where row r + 1's begin.
  std::vector<RowStart> rows_;
  // Per row: the pair count, then (pixels to pass, opaque pixels to copy) per pair.
  std::vector<uint16_t> segments_;
  // Opaque pixels in the display format, 2 or 4 bytes each, back to back.
  std::vector<uint32_t> opaque_;
  // Rim pixels: the frame offset from the drawn frame's bottom-left corner, the factor that
  // scales the frame pixel by 255 - alpha, and the picture's share of each channel,
  // (channel * alpha) / 255, in place in the pixel.
  std::vector<int32_t> rim_offset_;
  std::vector<uint16_t> rim_factor_;
  std::vector<uint32_t> rim_term_;
};

}  // namespace gfx
