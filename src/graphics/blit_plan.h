// The geometry that every blitter shares: where a frame of a surface lands in the frame, which
// part of it survives clipping, and the 16.16 step through the source.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/surface.h"

namespace gfx {

class Screen;

struct BlitPlan {
  int32_t ix, iy;     // frame position of the drawn frame's bottom-left corner
  int32_t first_col;  // drawn columns first_col .. end_col - 1
  int32_t end_col;
  int32_t first_row;  // drawn rows first_row .. end_row - 1, counted from the frame's bottom
  int32_t end_row;
  int64_t step;   // source advance per frame pixel, 16.16
  uint32_t band;  // stored frame index
  bool unscaled;  // zoom 1: drawn row r and column c are source row r and column c
};

// Nothing when no pixel of the frame would be drawn inside the screen's clip band.
std::optional<BlitPlan> PlanBlit(const Screen& screen, const CSurface& surface, float x, float y,
                                 int32_t frame);

}  // namespace gfx
