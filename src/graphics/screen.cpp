// A screen's frame, clip band, frame counter and surface table.
#include "graphics/screen.h"

#include "graphics/glyphs.h"

namespace gfx {

// Keeps everything one display needs: its pixel operations, back buffer, draw target, clip band,
// frame counter and surface table. Open comes first, since it installs the operations that
// ClearFrame calls and that InitSurfaceTable passes to the surfaces it creates. Drawing then goes
// through the draw target, which BeginFrame points back at the back buffer. SaveState and
// LoadState stream the pixels, clip band, counters and surfaces in one fixed order, so a change to
// either must be matched in the other.
Screen::Screen() = default;
Screen::~Screen() = default;

bool Screen::Open(PixelFormat format) {
  const PixelOps* ops = PixelOpsFor(format);
  if (ops == nullptr) return false;
  // The table is copied into the screen, so later calls need neither a lookup nor a null check on
  // a pointer.
  ops_ = *ops;
  // The gfx:: qualifier is required: the class has its own BytesPerPixel, which would hide the
  // free function that takes a format.
  bytes_per_pixel_ = gfx::BytesPerPixel(format);
  back_buffer_ = std::make_unique<uint32_t[]>(kFramePixelCount);  // zeroed
  draw_target_ = back_buffer_.get();
  return true;
}

const char* Screen::CheckNativeVideoMode(int bits_per_pixel, uint32_t format_flags) {
  constexpr const char* kBad16 = "Incompatible 16bits native video mode format.";
  constexpr const char* kBad32 = "Incompatible 32bits native video mode format.";
  if (bits_per_pixel == 16) {
    if (format_flags & static_cast<uint32_t>(PixelFormat::Rgb555)) {
      Open(PixelFormat::Rgb555);
    } else if (format_flags & static_cast<uint32_t>(PixelFormat::Rgb565)) {
      Open(PixelFormat::Rgb565);
    } else {
      return kBad16;  // 4-4-4 included: no operation set draws it
    }
    return nullptr;
  }
  if (bits_per_pixel == 32) {
    if (format_flags != static_cast<uint32_t>(PixelFormat::Rgb888)) return kBad32;
    Open(PixelFormat::Rgb888);
    return nullptr;
  }
  return "Incompatible native video mode format.";
}

void Screen::EnsureOpen() {
  // A screen that is already open keeps its format and pixels; only a pixel size of 0 triggers the
  // default.
  if (bytes_per_pixel_ == 0) Open(PixelFormat::Rgb565);
}

void* Screen::BeginFrame() {
  draw_target_ = back_buffer_.get();
  return draw_target_;
}

void Screen::ClearFrame(uint8_t r, uint8_t g, uint8_t b) {
  ops_.FillSpan(draw_target_, kFramePixelCount, r, g, b);
}

DisplayPixel Screen::FramePixel(int col, int row) const {
  const size_t index = static_cast<size_t>(row) * kFrameWidth + col;
  if (bytes_per_pixel_ == 4) return static_cast<const uint32_t*>(draw_target_)[index];
  return static_cast<const uint16_t*>(draw_target_)[index];
}

// The published figure is the raw number of frames since the last update, not scaled to one
// second, so a long gap between calls is not averaged out.
void Screen::CountFrame(uint32_t tick_ms) {
  ++frames_;
  if (tick_ms > last_update_ + 1000u) {
    frames_per_second_ = frames_;
    last_update_ = tick_ms;
    frames_ = 0;
  }
}

void Screen::SetClipBand(int top, int height) {
  clip_top_ = top;
  clip_height_ = height;
}

void Screen::InitSurfaceTable() {
  auto font = std::make_unique<CSurface>();
  CreateFromPixels(*font, ops_, BuiltInGlyphImage(), kGlyphImageWidth, kGlyphImageHeight,
                   static_cast<uint32_t>(PixelFormat::Rgb555), 256);
  // The glyph background is 0x0000, which converts to 0 in every display format, so key 0 makes it
  // transparent while the ink stays visible.
  font->colorKey = 0;
  surfaces_[0] = std::move(font);
  // Filling the remaining slots with placeholder surfaces leaves no slot null, which LoadState
  // insists on.
  for (int n = 1; n < kSurfaceTableSize; ++n) {
    surfaces_[n] = std::make_unique<CSurface>();
    CreateEmpty(*surfaces_[n], ops_, 1, 1, 1);
  }
}

void Screen::SaveState(vm::StateWriter& out) const {
  out.U8(static_cast<uint8_t>(ops_.format));
  out.Raw(back_buffer_.get(), FrameByteSize());
  out.U32(static_cast<uint32_t>(clip_top_));
  out.U32(static_cast<uint32_t>(clip_height_));
  out.U32(frames_);
  out.U32(frames_per_second_);
  out.U32(last_update_);
  for (const auto& surface : surfaces_) {
    // The flag goes before the surface so that the reader knows whether surface data follows.
    out.Bool(surface != nullptr);
    if (surface) SaveSurface(out, *surface);
  }
}

void Screen::LoadState(vm::StateReader& in) {
  if (static_cast<PixelFormat>(in.U8()) != ops_.format || !back_buffer_) {
    in.Fail("the screen's format differs");
    return;
  }
  in.Raw(back_buffer_.get(), FrameByteSize());
  const uint32_t top = in.U32();
  const uint32_t height = in.U32();
  // Testing top first keeps the unsigned subtraction from wrapping, and comparing height with the
  // remainder avoids an overflowing top + height. With top 100, a height of 220 passes and 221 is
  // refused.
  if (top > kFrameHeight || height > kFrameHeight - top) {
    in.Fail("the clip band lies outside the frame");
    return;
  }
  SetClipBand(static_cast<int>(top), static_cast<int>(height));
  // Drawing resumes in the restored pixels even if the draw target pointed elsewhere before the
  // load.
  draw_target_ = back_buffer_.get();
  frames_ = in.U32();
  frames_per_second_ = in.U32();
  last_update_ = in.U32();
  for (auto& surface : surfaces_) {
    // Every slot has a surface from the start on.
    if (!in.Bool()) {
      in.Fail("a slot of the surface table is empty");
      return;
    }
    // Each slot gets a new object, so a pointer to a surface taken before the load must not be
    // used afterwards.
    surface = std::make_unique<CSurface>();
    LoadSurface(in, *surface, ops_);
  }
}

}  // namespace gfx
