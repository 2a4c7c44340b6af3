// Surface creation, pixel reads, the colour key and the hit test.
#include "graphics/surface.h"

#include <climits>
#include <cmath>

#include "graphics/screen.h"
#include "graphics/sprite_runs.h"

namespace gfx {

// Builds and reads pictures whose rows run bottom-up, and saves and restores them. CreateEmpty is
// the common base: the two filling routines and LoadSurface call it first to set every attribute
// and allocate a zeroed pixel buffer, then write their own data over that. A decoded image, stored
// from the top row down, stays beside the pixels and is flipped whenever the two are matched up.
// HitTest goes through StoredFrameIndex and GetPixel to reach a pixel, then consults the image's
// alpha.
CSurface::CSurface() = default;
CSurface::~CSurface() = default;

// Gates both run packing and the alpha test in HitTest. The equal sizes are what let a surface
// coordinate index the decoded image directly.
bool CSurface::HasDecodedImage() const {
  return picture.rgba != nullptr && picture.width == width && picture.height == height &&
         frameCount == 1;
}

// Does no bounds check; GetPixel and TakeColorKey compare the index with pixelCount before they
// call it.
DisplayPixel CSurface::PixelAt(uint32_t index) const {
  if (BytesPerPixel(format) == 4) return reinterpret_cast<const uint32_t*>(pixels.get())[index];
  return reinterpret_cast<const uint16_t*>(pixels.get())[index];
}

void CreateEmpty(CSurface& surface, const PixelOps& ops, uint16_t width, uint16_t height,
                 uint16_t frames) {
  // The product is taken in 64 bits because two uint16_t values promote to int, which 65535 *
  // 65535 would overflow.
  if (uint64_t{width} * height > kMaxSurfacePixels) width = height = 0;
  surface.format = ops.format;
  // A count of at least 1 keeps the division below and the modulo in StoredFrameIndex from
  // dividing by zero.
  surface.frameCount = frames == 0 ? 1 : frames;
  surface.borrowedPixels = 0;
  surface.width = width;
  surface.height = height;
  // Rounds down: 100 rows in 3 frames give 33 each, and the one row left over, the topmost of the
  // picture, belongs to no frame.
  surface.frameHeight = static_cast<uint16_t>(height / surface.frameCount);
  surface.x = static_cast<float>(kDisplayScale) * 0.0f;
  surface.y = static_cast<float>(kDisplayScale) * 0.0f;
  surface.pixelCount = uint32_t{width} * height;
  // At most 2^24 pixels of 4 bytes: the byte size fits 32 bits.
  surface.byteSize = surface.pixelCount * static_cast<uint32_t>(BytesPerPixel(ops.format));
  surface.zoom = 1.0f;
  surface.mirrorX = surface.mirrorY = 0;
  surface.blendMode = BlendMode::Normal;
  surface.colorKey = ops.PackRgb(255, 0, 255);
  // Zeroed, so a picture that is never filled reads as black rather than as old memory.
  surface.pixels = std::make_unique<uint8_t[]>(surface.byteSize);
  // Runs describe the previous picture's size and format, so they go with it;
  // CreateFromDecodedImage and LoadSurface pack new ones afterwards.
  surface.runs.reset();
}

void CreateFromPixels(CSurface& surface, const PixelOps& ops, const void* source, uint16_t width,
                      uint16_t height, uint32_t format_code, uint16_t frames) {
  // Runs before the copy loops, which count to surface.pixelCount: a size refused there leaves 0
  // pixels, so source is not read at all.
  CreateEmpty(surface, ops, width, height, frames);
  const auto* source16 = static_cast<const uint16_t*>(source);
  const auto* source32 = static_cast<const uint32_t*>(source);
  DisplayPixel (*from16)(uint16_t) = nullptr;
  switch (static_cast<PixelFormat>(format_code)) {
    case PixelFormat::Rgb555:
      from16 = ops.From555;
      break;
    case PixelFormat::Rgb565:
      from16 = ops.From565;
      break;
    case PixelFormat::Rgb444:
      from16 = ops.From444;
      break;
    case PixelFormat::Rgb888:
      for (uint32_t i = 0; i < surface.pixelCount; ++i) {
        ops.SetPixel(surface.pixels.get(), i, ops.From888(source32[i]));
      }
      return;
    default:
      return;
  }
  for (uint32_t i = 0; i < surface.pixelCount; ++i) {
    ops.SetPixel(surface.pixels.get(), i, from16(source16[i]));
  }
}

void CreateFromDecodedImage(CSurface& surface, const PixelOps& ops, uint16_t frames) {
  const RgbaPicture& decoded = surface.picture;
  if (decoded.rgba == nullptr || decoded.width > UINT16_MAX || decoded.height > UINT16_MAX) {
    CreateEmpty(surface, ops, 0, 0, frames);
    return;
  }
  const auto width = static_cast<uint16_t>(decoded.width);
  const auto height = static_cast<uint16_t>(decoded.height);
  CreateEmpty(surface, ops, width, height, frames);
  for (uint32_t row = 0; row < height; ++row) {
    // Flips the picture: with a height of 4, stored row 0 reads picture row 3 and stored row 3
    // reads picture row 0.
    const uint8_t* from = decoded.rgba.get() + (size_t{height} - 1 - row) * width * 4;
    for (uint32_t col = 0; col < width; ++col, from += 4) {
      ops.SetPixelRgb(surface.pixels.get(), row * width + col, from[0], from[1], from[2]);
    }
  }
  // Must follow CreateEmpty, which sets the format and size that Build checks and clears the old
  // runs. With more than one frame Build returns null and the surface has no runs.
  surface.runs = SpriteRuns::Build(surface);
}

// Bands count from the bottom, so frame 0 is the highest band. With 4 frames, n = 0 gives 3, n = 5
// gives 2, n = -1 gives 1 and n = -4 gives 0. The 64-bit negation keeps INT_MIN representable.
uint32_t StoredFrameIndex(const CSurface& surface, int32_t n) {
  const int64_t count = surface.frameCount;
  if (n >= 0) return static_cast<uint32_t>(count - 1 - n % count);
  return static_cast<uint32_t>((-int64_t{n}) % count);
}

DisplayPixel GetPixel(const CSurface& surface, uint32_t col, uint32_t row) {
  // Only the combined index is checked, so a col equal to the width reads the first pixel of the
  // next row up.
  const uint32_t index = row * surface.width + col;
  return index < surface.pixelCount ? surface.PixelAt(index) : surface.colorKey;
}

DisplayPixel TakeColorKey(CSurface& surface, uint32_t col, uint32_t row) {
  const uint32_t index = row * surface.width + col;
  if (index < surface.pixelCount) surface.colorKey = surface.PixelAt(index);
  return surface.colorKey;
}

int32_t TruncateToInt(float x) {
  // The negated comparison also catches NaN, which becomes 0. Both limits are tested before the
  // cast because converting an out-of-range float to int is undefined.
  if (!(x > static_cast<float>(INT_MIN))) return x != x ? 0 : INT_MIN;
  // INT_MAX rounds up to 2147483648 as a float, so every value that passes this test fits an int.
  if (!(x < static_cast<float>(INT_MAX))) return INT_MAX;
  return static_cast<int32_t>(x);
}

int HitTest(const CSurface& surface, int32_t px, int32_t py, int32_t n) {
  // 64-bit differences cannot overflow, even for points and positions at opposite ends of the int
  // range.
  int64_t dx = int64_t{px} - TruncateToInt(surface.x);
  int64_t dy = int64_t{py} - TruncateToInt(surface.y);
  const int64_t drawn_width = TruncateToInt(static_cast<float>(surface.width) * surface.zoom);
  const int64_t drawn_height =
      TruncateToInt(static_cast<float>(surface.frameHeight) * surface.zoom);
  const uint32_t s = StoredFrameIndex(surface, n);
  if (dx < 0 || dx >= drawn_width || dy < 0 || dy >= drawn_height) return 0;
  if (surface.mirrorX) dx = surface.width - dx - 1;
  if (surface.mirrorY) dy = surface.frameHeight - dy - 1;
  const auto col = static_cast<uint32_t>(dx);
  // Moves from the row within the frame to the row within the picture: frame 1 of 4, each 16 high,
  // is band 2, so dy = 3 gives row 35.
  const auto row = static_cast<uint32_t>(s * surface.frameHeight + dy);
  // A position outside the pixels yields the colour key and ends here, so the alpha lookup below
  // works only with an index inside the picture.
  if (GetPixel(surface, col, row) == surface.colorKey) return 0;
  if (surface.HasDecodedImage()) {
    // The decoded image runs from the top; a fully transparent pixel is not part of the sprite.
    const uint32_t index = row * surface.width + col;
    // In an 8 x 4 picture, index 10 is row 1, column 2 from the bottom, which is row 2 from the
    // top: 2 * 8 + 2 = 18.
    const uint32_t from_top =
        (surface.height - 1 - index / surface.width) * surface.width + index % surface.width;
    if (surface.picture.rgba[size_t{from_top} * 4 + 3] == 0) return 0;
  }
  return 1;
}

// The order and widths of these writes must match the reads in LoadSurface. Frame height, pixel
// count and byte size are not written, since CreateEmpty derives them again.
void SaveSurface(vm::StateWriter& out, const CSurface& surface) {
  out.U8(static_cast<uint8_t>(surface.format));
  out.U16(surface.width);
  out.U16(surface.height);
  out.U16(surface.frameCount);
  out.F32(surface.x);
  out.F32(surface.y);
  out.U32(surface.colorKey);
  out.F32(surface.zoom);
  out.U8(surface.mirrorX);
  out.U8(surface.mirrorY);
  out.U8(static_cast<uint8_t>(surface.blendMode));
  out.Raw(surface.pixels.get(), surface.byteSize);
  // A picture that does not match the surface (one too large to become its pixels) is never
  // drawn or hit-tested: it is left out.
  const RgbaPicture& picture = surface.picture;
  const bool keep =
      picture.rgba && picture.width == surface.width && picture.height == surface.height;
  out.Bool(keep);
  if (keep) out.Raw(picture.rgba.get(), size_t{picture.width} * picture.height * 4);
  // Only a flag is stored for the runs; they are rebuilt from the picture, so it has no effect on
  // loading when the picture was left out.
  out.Bool(surface.runs != nullptr);
}

void LoadSurface(vm::StateReader& in, CSurface& surface, const PixelOps& ops) {
  const auto format = static_cast<PixelFormat>(in.U8());
  const uint16_t width = in.U16();
  const uint16_t height = in.U16();
  const uint16_t frames = in.U16();
  const float x = in.F32();
  const float y = in.F32();
  const DisplayPixel color_key = in.U32();
  const float zoom = in.F32();
  const uint8_t mirror_x = in.U8();
  const uint8_t mirror_y = in.U8();
  const uint8_t blend = in.U8();
  if (!in.Ok()) return;
  // The 2e9 limit lies below 2^31, so an accepted position truncates to an int without being
  // clamped.
  const auto finite_position = [](float v) { return std::isfinite(v) && std::fabs(v) <= 2e9f; };
  // Everything is checked before the surface is touched, so a refused header leaves it as it was.
  // The pixels are stored raw in their display format, hence the demand for an equal format.
  if (format != ops.format || uint64_t{width} * height > kMaxSurfacePixels || frames == 0 ||
      !finite_position(x) || !finite_position(y) || !std::isfinite(zoom) || zoom <= 0.0f ||
      zoom > 64.0f || mirror_x > 1 || mirror_y > 1 || blend > 1) {
    in.Fail("a surface is damaged");
    return;
  }
  // Comes before the attributes, which it would reset to defaults, and sizes the buffer that the
  // raw read fills.
  CreateEmpty(surface, ops, width, height, frames);
  surface.x = x;
  surface.y = y;
  surface.colorKey = color_key;
  surface.zoom = zoom;
  surface.mirrorX = mirror_x;
  surface.mirrorY = mirror_y;
  surface.blendMode = static_cast<BlendMode>(blend);
  in.Raw(surface.pixels.get(), surface.byteSize);
  if (in.Bool()) {
    const size_t bytes = size_t{width} * height * 4;
    surface.picture.width = width;
    surface.picture.height = height;
    surface.picture.rgba = std::make_unique<uint8_t[]>(bytes);
    in.Raw(surface.picture.rgba.get(), bytes);
  }
  // The flag is read first so that it is consumed from the stream in every case; Ok() then keeps a
  // picture whose read failed from being packed.
  if (in.Bool() && in.Ok() && surface.picture.rgba) surface.runs = SpriteRuns::Build(surface);
}

}  // namespace gfx
