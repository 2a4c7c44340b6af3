// Clipping and scaling shared by the blitters.
#include "graphics/blit_plan.h"

#include <algorithm>

#include "graphics/screen.h"

namespace gfx {

std::optional<BlitPlan> PlanBlit(const Screen& screen, const CSurface& surface, float x, float y,
                                 int32_t frame) {
  const int32_t ix = TruncateToInt(x);
  const int32_t iy = TruncateToInt(y);
  if (!(surface.zoom > 0.0f)) return std::nullopt;
  int64_t w = TruncateToInt(static_cast<float>(surface.width) * surface.zoom);
  int64_t h = TruncateToInt(static_cast<float>(surface.frameHeight) * surface.zoom);
  // An empty picture (a missing or undecodable one) has nothing to step through.
  if (w <= 0 || h <= 0) return std::nullopt;
  const int64_t step = (int64_t{surface.width} << 16) / w;
  const int64_t clip_top = screen.ClipTop();
  const int64_t clip_end = clip_top + screen.ClipHeight();
  if (ix >= kFrameWidth || iy >= clip_end) return std::nullopt;
  if (static_cast<float>(w) + x <= 0.0f ||
      static_cast<float>(h) + y <= static_cast<float>(clip_top)) {
    return std::nullopt;
  }
  // Rows past the frame's band would step outside it when the zoom does not divide evenly.
  h = std::min(h, ((int64_t{surface.frameHeight} << 16) - 1) / step + 1);
  if (w + ix >= kFrameWidth) w = kFrameWidth - int64_t{ix};
  if (h + iy >= clip_end) h = clip_end - iy;
  BlitPlan plan{};
  plan.ix = ix;
  plan.iy = iy;
  plan.first_col = ix < 0 ? -ix : 0;
  plan.end_col = static_cast<int32_t>(w);
  // Rows below the clip band, and any outside the frame itself, are not drawn.
  const int64_t lowest = std::max<int64_t>(clip_top, 0);
  plan.first_row = static_cast<int32_t>(iy < lowest ? lowest - iy : 0);
  plan.end_row = static_cast<int32_t>(std::min<int64_t>(h, int64_t{kFrameHeight} - iy));
  plan.step = step;
  plan.band = StoredFrameIndex(surface, frame);
  plan.unscaled = step == 0x10000;
  if (plan.first_col >= plan.end_col || plan.first_row >= plan.end_row) return std::nullopt;
  return plan;
}

}  // namespace gfx
