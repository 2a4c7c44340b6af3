// The back buffer, the draw target, the clip band and the frame counter.
#include "graphics/frame.h"

#include <memory>

#include "graphics/pixel_ops.h"

namespace gfx {
namespace {

// 32-bit elements keep the buffer aligned for either pixel size.
std::unique_ptr<uint32_t[]> g_back_buffer;
// Zero doubles as the mark for "not opened yet", which EnsureFrameOpen tests.
int g_bytes_per_pixel = 0;
void* g_draw_target = nullptr;
int g_clip_top = 0;
int g_clip_height = kFrameHeight;

uint32_t g_frames = 0;
uint32_t g_frames_per_second = 0;
uint32_t g_last_update = 0;

}  // namespace

bool OpenFrame(PixelFormat format) {
  // The format is settled before anything here changes, so a refused one leaves the previous
  // buffer, pixel size and draw target in place.
  if (!SelectPixelOps(format)) return false;
  g_bytes_per_pixel = format == PixelFormat::Rgb888 ? 4 : 2;
  // Reopening frees the old buffer, so pointers obtained earlier from BackBuffer or DrawTarget
  // must be fetched again.
  g_back_buffer = std::make_unique<uint32_t[]>(kFramePixelCount);  // zeroed
  g_draw_target = g_back_buffer.get();
  return true;
}

const char* CheckNativeVideoMode(int bits_per_pixel, uint32_t format_flags) {
  constexpr const char* kBad16 = "Incompatible 16bits native video mode format.";
  constexpr const char* kBad32 = "Incompatible 32bits native video mode format.";
  if (bits_per_pixel == 16) {
    // A flag word that contains the 5-5-5 bit takes this branch whatever else is set, so 0xC0,
    // with both 16-bit flags, opens as 5-5-5. The 32-bit case below demands an exact match
    // instead.
    if (format_flags & static_cast<uint32_t>(PixelFormat::Rgb555)) {
      OpenFrame(PixelFormat::Rgb555);
    } else if (format_flags & static_cast<uint32_t>(PixelFormat::Rgb565)) {
      OpenFrame(PixelFormat::Rgb565);
    } else {
      return kBad16;  // 4-4-4 included: no operation set draws it
    }
    return nullptr;
  }
  if (bits_per_pixel == 32) {
    if (format_flags != static_cast<uint32_t>(PixelFormat::Rgb888)) return kBad32;
    OpenFrame(PixelFormat::Rgb888);
    return nullptr;
  }
  return "Incompatible native video mode format.";
}

void EnsureFrameOpen() {
  if (g_bytes_per_pixel == 0) OpenFrame(PixelFormat::Rgb565);
}

int BytesPerPixel() {
  return g_bytes_per_pixel;
}
size_t FrameByteSize() {
  return static_cast<size_t>(kFramePixelCount) * g_bytes_per_pixel;
}
void* BackBuffer() {
  return g_back_buffer.get();
}

void* BeginFrame() {
  g_draw_target = g_back_buffer.get();
  return g_draw_target;
}

void* DrawTarget() {
  return g_draw_target;
}

void ClearFrame(uint8_t r, uint8_t g, uint8_t b) {
  Ops().FillSpan(g_draw_target, kFramePixelCount, r, g, b);
}

// Reads through the current draw target: pixel (3, 2) is element 2 * 240 + 3 = 483. Nothing is
// range-checked, so the caller keeps col within 0..239 and row within 0..319.
DisplayPixel FramePixel(int col, int row) {
  const size_t index = static_cast<size_t>(row) * kFrameWidth + col;
  if (g_bytes_per_pixel == 4) return static_cast<const uint32_t*>(g_draw_target)[index];
  return static_cast<const uint16_t*>(g_draw_target)[index];
}

void CountFrame(uint32_t tick_ms) {
  ++g_frames;
  // The comparison is strict: with the last update at 0, tick 1000 only counts, while tick 1001
  // publishes the count, the current frame included.
  if (tick_ms > g_last_update + 1000u) {
    g_frames_per_second = g_frames;
    g_last_update = tick_ms;
    g_frames = 0;
  }
}

uint32_t FramesPerSecond() {
  return g_frames_per_second;
}

void SetClipBand(int top, int height) {
  g_clip_top = top;
  g_clip_height = height;
}
int ClipTop() {
  return g_clip_top;
}
int ClipHeight() {
  return g_clip_height;
}

}  // namespace gfx
