// CSurface: a picture in a screen's display format, cut into frames stacked vertically, with a
// position, a transparent colour and draw attributes. Rows of `pixels` run bottom-up like the
// frame's; frame 0 is the top band of the picture. A surface is made for one display format (the
// operation set it is created with) and draws only on a screen of that format.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/pixel_format.h"
#include "graphics/pixel_ops.h"
#include "vm/state_stream.h"

namespace gfx {

class SpriteRuns;

// A picture as 8-bit RGBA rows from the top: the decoded image of a PNG resource, which a
// surface keeps for alpha drawing and hit tests.
struct RgbaPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::unique_ptr<uint8_t[]> rgba;  // width * height * 4 bytes; null while empty
};

enum class BlendMode : uint8_t { Normal = 0, Additive = 1 };

struct CSurface {
  CSurface();
  ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // The decoded image of a surface loaded from a PNG resource.
  RgbaPicture picture;
  // The display format of `pixels`, and so of every colour the surface holds.
  PixelFormat format = PixelFormat::Rgb565;
  // width * height display pixels, 2 or 4 bytes each, rows bottom-up, no padding.
  std::unique_ptr<uint8_t[]> pixels;
  uint16_t width = 0;
  uint16_t height = 0;  // all frames together
  float x = 0.0f;       // frame pixels, left edge
  float y = 0.0f;       // frame pixels, bottom edge, counted from the bottom of the screen
  uint8_t borrowedPixels = 0;
  uint32_t pixelCount = 0;
  uint32_t byteSize = 0;
  uint16_t frameCount = 1;
  uint16_t frameHeight = 0;  // height / frameCount; rows past frameCount bands belong to none
  DisplayPixel colorKey = 0;
  float zoom = 1.0f;
  uint8_t mirrorX = 0;
  uint8_t mirrorY = 0;
  BlendMode blendMode = BlendMode::Normal;

  // The decoded image packed for drawing, built once when a picture is loaded; null otherwise.
  std::unique_ptr<SpriteRuns> runs;

  // True when the decoded image is the surface's picture (same size, one frame).
  bool HasDecodedImage() const;
  DisplayPixel PixelAt(uint32_t index) const;
};

// The most pixels a surface holds (64 MiB at 4 bytes per pixel): a picture file may ask for
// sides up to 65535, and a few bytes of header must not make the runtime allocate gigabytes.
constexpr uint32_t kMaxSurfacePixels = uint32_t{1} << 24;

// Initialises every field for the format of ops and fills `pixels` by converting source, an
// array laid out like `pixels` in the format of format_code (16-bit elements for 0x40, 0x80 and
// 0x200, 32-bit for 0x100). With any other code the pixels stay black. Frame count 0 means one
// frame.
void CreateFromPixels(CSurface& surface, const PixelOps& ops, const void* source, uint16_t width,
                      uint16_t height, uint32_t format_code, uint16_t frames);
// As CreateFromPixels, with the pixels black. A size above kMaxSurfacePixels makes a 0 x 0
// surface; loaders refuse such pictures before they get here. The decoded image stays.
void CreateEmpty(CSurface& surface, const PixelOps& ops, uint16_t width, uint16_t height,
                 uint16_t frames);
// Makes the surface the size of its decoded image (0 x 0 when there is none, or when a side
// does not fit a surface), fills `pixels` with the picture's colours so pixel reads and the
// colour key see them, and packs the picture for drawing.
void CreateFromDecodedImage(CSurface& surface, const PixelOps& ops, uint16_t frames);

// The band of `pixels` that frame number n (any integer) selects: frame 0 is the top band, n
// wraps round the frame count, and -1 is the second band from the bottom.
uint32_t StoredFrameIndex(const CSurface& surface, int32_t n);

// The pixel at (col, row), or `colorKey` when row * width + col lies outside `pixels`.
DisplayPixel GetPixel(const CSurface& surface, uint32_t col, uint32_t row);
// Sets `colorKey` to the pixel at (col, row) when inside; returns `colorKey`.
DisplayPixel TakeColorKey(CSurface& surface, uint32_t col, uint32_t row);
// 1 when frame-pixel point (px, py) lies on a visible pixel of frame n drawn at the surface's
// position, else 0. A pixel equal to `colorKey` is not visible, nor one that the decoded image
// makes fully transparent.
int HitTest(const CSurface& surface, int32_t px, int32_t py, int32_t n);

// x truncated towards zero, clamped to the int range.
int32_t TruncateToInt(float x);

// A surface in a saved state: its attributes, pixels and decoded picture (its sprite runs are
// made again from the picture when it is loaded).
void SaveSurface(vm::StateWriter& out, const CSurface& surface);
// Fills a fresh surface for a screen of ops' format; a surface of another format, sizes beyond
// the pixel cap or attributes no program can set fail the reader.
void LoadSurface(vm::StateReader& in, CSurface& surface, const PixelOps& ops);

}  // namespace gfx
