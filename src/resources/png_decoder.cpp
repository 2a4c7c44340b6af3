// The PNG decoder boundary on libpng. libpng reports errors with longjmp, so the decoding
// function keeps only plain locals and raw buffers that it frees itself on that path.
#include "resources/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace res {
namespace {

struct Input {
  const uint8_t* bytes;
  size_t size;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  if (count > in->size - in->position) png_error(png, "truncated");
  std::memcpy(out, in->bytes + in->position, count);
  in->position += count;
}

// Warnings (a bad CRC in an ancillary chunk, say) do not stop the decode and are not shown.
void IgnoreWarning(png_structp, png_const_charp) {}
// Errors end the decode quietly: the caller sees an empty image.
[[noreturn]] void StopDecoding(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Decodes into an RGBA buffer from new[]; null on any failure.
uint8_t* DecodeRgba(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return nullptr;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopDecoding, IgnoreWarning);
  if (png == nullptr) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  Input input{bytes, size, 0};
  uint8_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] pixels;
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_set_user_limits(png, PngDecoder::kMaxSide, PngDecoder::kMaxSide);
  png_read_info(png, info);

  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  if (uint64_t{w} * h > PngDecoder::kMaxPixels) png_error(png, "picture too large");

  // Palette, low-depth grey and tRNS become 8-bit channels with alpha; 16-bit channels are
  // scaled (not cut) to 8 bits; grey becomes red = green = blue.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{w} * 4) png_error(png, "unexpected layout");

  pixels = new (std::nothrow) uint8_t[size_t{w} * h * 4];
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = pixels + size_t{y} * w * 4;
  png_read_image(png, rows);
  png_read_end(png, nullptr);

  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  *width = w;
  *height = h;
  return pixels;
}

}  // namespace

bool PngDecoder::Decode(const uint8_t* bytes, size_t size) {
  picture_ = {};
  uint32_t w = 0, h = 0;
  uint8_t* pixels = DecodeRgba(bytes, size, &w, &h);
  if (pixels == nullptr) return false;
  picture_.rgba.reset(pixels);
  picture_.width = w;
  picture_.height = h;
  return true;
}

}  // namespace res
