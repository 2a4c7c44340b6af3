// Screen: everything one display draws with. It owns the pixel operations of its display
// format, the back buffer that the shell presents, the draw target that every blitter writes
// through, the vertical clip band, the frames-per-second count and the surface table. Two
// screens share nothing, so two runs in one process can draw side by side, even in different
// formats.
//
// The frame is 240 x 320 pixels in the display format. Rows run bottom-up: row 0 is the bottom
// line of the screen and pixel (col, row) is element row * kFrameWidth + col.
//
// The surface table holds ten surfaces made at display start-up. Slot 0 is the font surface,
// made from the built-in glyph image with one frame per character code and black as its colour
// key; slots 1 to 9 are 1 x 1 surfaces that nothing else uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/pixel_format.h"
#include "graphics/pixel_ops.h"
#include "graphics/surface.h"

namespace gfx {

constexpr int kDisplayScale = 1;
constexpr int kFrameWidth = 240 * kDisplayScale;
constexpr int kFrameHeight = 320 * kDisplayScale;
constexpr int kFramePixelCount = kFrameWidth * kFrameHeight;
constexpr int kSurfaceTableSize = 10;

class Screen {
 public:
  // A closed screen: no format, no back buffer, the operation table empty (null entries).
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The display's mode check: accepts a screen of the given depth and format flags by opening
  // in its format. Returns nullptr when accepted, else the message to show. A 4-4-4 screen is
  // refused: there is no operation set for it.
  const char* CheckNativeVideoMode(int bits_per_pixel, uint32_t format_flags);
  // Installs the format's pixel operations and a back buffer cleared to 0, which becomes the
  // draw target. False, with nothing changed, for a format without an operation set.
  bool Open(PixelFormat format);
  // Opens in 5-6-5 when no display has opened the screen, so drawing without a display
  // (headless tools, tests) never meets an empty operation table.
  void EnsureOpen();

  // The format whose operations are installed; Rgb565 before the screen is open.
  PixelFormat Format() const { return ops_.format; }
  const PixelOps& Ops() const { return ops_; }
  // 2 or 4; 0 before the screen is open.
  int BytesPerPixel() const { return bytes_per_pixel_; }
  size_t FrameByteSize() const { return size_t{kFramePixelCount} * bytes_per_pixel_; }
  // The back buffer (kFramePixelCount elements of BytesPerPixel() bytes); null while closed.
  void* BackBuffer() const { return back_buffer_.get(); }

  // Starts a frame: the draw target becomes the back buffer, which is returned.
  void* BeginFrame();
  void* DrawTarget() const { return draw_target_; }
  // Fills the whole draw target with PackRgb(r, g, b).
  void ClearFrame(uint8_t r, uint8_t g, uint8_t b);
  // The display pixel at (col, row) of the draw target, rows from the bottom.
  DisplayPixel FramePixel(int col, int row) const;

  // Counts a presented frame; once the tick count (milliseconds) is more than 1000 past the last
  // update, the count becomes the frames per second and starts again.
  void CountFrame(uint32_t tick_ms);
  uint32_t FramesPerSecond() const { return frames_per_second_; }

  // The rows that may be drawn: clip top is the first, clip height their number. The whole frame
  // by default.
  void SetClipBand(int top, int height);
  int ClipTop() const { return clip_top_; }
  int ClipHeight() const { return clip_height_; }

  // Builds the surface table (again, if called twice) in the screen's format.
  void InitSurfaceTable();
  // Slot n of the table; null before InitSurfaceTable.
  CSurface* SurfaceTableSlot(int n) { return surfaces_[n].get(); }
  CSurface& FontSurface() { return *surfaces_[0]; }

  // A saved screen: the back buffer, clip band, frame counter and surface table. A load goes
  // into a screen open in the same format; what does not fit it fails the reader.
  void SaveState(vm::StateWriter& out) const;
  void LoadState(vm::StateReader& in);

 private:
  PixelOps ops_{};
  int bytes_per_pixel_ = 0;
  // 32-bit elements keep the buffer aligned for either pixel size.
  std::unique_ptr<uint32_t[]> back_buffer_;
  void* draw_target_ = nullptr;
  int clip_top_ = 0;
  int clip_height_ = kFrameHeight;

  uint32_t frames_ = 0;
  uint32_t frames_per_second_ = 0;
  uint32_t last_update_ = 0;

  std::array<std::unique_ptr<CSurface>, kSurfaceTableSize> surfaces_;
};

}  // namespace gfx
