// PNG encoding on libpng's simplified writing interface.
#include "resources/png_encoder.h"

#include <png.h>

#include <fstream>

#include "graphics/frame_capture.h"
#include "graphics/screen.h"

namespace res {

// Turns packed pixel rows into PNG bytes in memory, and frames into PNG files. The screen overload
// of WriteFramePng passes its format and back buffer to the other one, which converts them to RGB
// for EncodePng.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height,
                               PngChannels channels) {
  if (width == 0 || height == 0) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = channels == PngChannels::Rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only computes the size to allocate; the second call encodes. Stride
  // 0 means rows without padding, so 100 RGB pixels take 300 bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool WriteFramePng(const std::string& path, const gfx::Screen& screen) {
  return WriteFramePng(path, screen.Format(), screen.BackBuffer());
}

bool WriteFramePng(const std::string& path, gfx::PixelFormat format, const void* frame) {
  const std::vector<uint8_t> rgb = gfx::CaptureFrameRgb(format, frame);
  const std::vector<uint8_t> png =
      EncodePng(rgb.data(), gfx::kFrameWidth, gfx::kFrameHeight, PngChannels::Rgb);
  // Checked before the file is opened, so a failed encoding leaves an existing file alone.
  if (png.empty()) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace res
