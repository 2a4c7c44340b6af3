// Reading a BMP file. The whole file is read first and every field is read through bounds
// checks, so a truncated file leaves its missing pixels black.
#include "resources/bmp_loader.h"

#include <algorithm>
#include <vector>

#include "resources/cp1252.h"

namespace res {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr const char* kTooLarge = "Too large :";
static_assert(kMaxPictureFileBytes == uint64_t{gfx::kMaxSurfacePixels} * 4 + (uint64_t{8} << 20));

struct Bytes {
  const std::vector<uint8_t>& data;
  uint32_t U16(size_t at) const { return Byte(at) | Byte(at + 1) << 8; }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  uint32_t Byte(size_t at) const { return at < data.size() ? data[at] : 0; }
};

// The complaint about a file, or null when its headers are acceptable.
const char* CheckHeaders(const Bytes& file) {
  if (file.data.size() < kFileHeaderSize || file.data[0] != 'B' || file.data[1] != 'M') {
    return "Not a BMP :";
  }
  if (file.data.size() < kHeadersSize) return "Corruption :";
  constexpr const char* kIncompatible = "Format Incompatible :";
  if (file.U32(14) != kInfoHeaderSize || file.U16(26) != 1 || file.U32(30) != 0) {
    return kIncompatible;
  }
  const uint32_t bits = file.U16(28);
  if (bits != 8 && bits != 24 && bits != 32) return kIncompatible;
  const auto width = static_cast<int32_t>(file.U32(18));
  const auto height = static_cast<int32_t>(file.U32(22));
  // A surface's sides are 16-bit, and its size is capped like a PNG picture's.
  if (width < 0 || width > 65535 || height < -65535 || height > 65535) return kIncompatible;
  const uint64_t rows = height < 0 ? -int64_t{height} : height;
  if (uint64_t{static_cast<uint32_t>(width)} * rows > gfx::kMaxSurfacePixels) return kTooLarge;
  return nullptr;
}

void LoadPixels(gfx::CSurface& surface, const gfx::PixelOps& ops, const Bytes& file,
                uint16_t frames) {
  const uint32_t bits = file.U16(28);
  const auto width = static_cast<uint32_t>(static_cast<int32_t>(file.U32(18)));
  const auto signed_height = static_cast<int32_t>(file.U32(22));
  const uint32_t height = signed_height < 0 ? 0u - static_cast<uint32_t>(signed_height)
                                            : static_cast<uint32_t>(signed_height);

  // The colour table of an 8-bit file; indices past its end show black.
  std::vector<gfx::DisplayPixel> colours;
  uint64_t table_end = kHeadersSize;
  if (bits == 8) {
    const uint32_t used = file.U32(46);
    const uint64_t count = used == 0 ? 256 : used;
    table_end += 4 * count;
    for (uint32_t i = 0; i < 256 && i < count; ++i) {
      const size_t at = kHeadersSize + size_t{i} * 4;
      colours.push_back(ops.PackRgb(static_cast<uint8_t>(file.Byte(at + 2)),
                                    static_cast<uint8_t>(file.Byte(at + 1)),
                                    static_cast<uint8_t>(file.Byte(at))));
    }
  }
  colours.resize(256, ops.PackRgb(0, 0, 0));
  // The file header's data offset, when it gives one; else the rows follow the table.
  const uint32_t data_offset = file.U32(10);
  const uint64_t start = data_offset >= kHeadersSize ? data_offset : table_end;

  gfx::CreateEmpty(surface, ops, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                   frames);
  const uint32_t bytes_per_pixel = bits / 8;
  const uint64_t stride = (uint64_t{width} * bytes_per_pixel + 3) / 4 * 4;
  for (uint32_t r = 0; r < height; ++r) {
    // Bottom-up files store the bottom row first, as surfaces do.
    const uint32_t row = signed_height < 0 ? height - 1 - r : r;
    const uint64_t row_start = start + r * stride;
    if (row_start >= file.data.size()) break;  // the rest stays black
    for (uint32_t x = 0; x < width; ++x) {
      const uint64_t at = row_start + uint64_t{x} * bytes_per_pixel;
      if (at + bytes_per_pixel > file.data.size()) break;
      const uint8_t* p = file.data.data() + at;
      const uint32_t index = row * width + x;  // below the surface's 2^24 pixels
      if (bits == 8) {
        ops.SetPixel(surface.pixels.get(), index, colours[p[0]]);
      } else {
        ops.SetPixelRgb(surface.pixels.get(), index, p[2], p[1], p[0]);
      }
    }
  }
}

// One black pixel, the picture of a file that cannot be loaded.
void MakeFallback(gfx::CSurface& surface, const gfx::PixelOps& ops) {
  gfx::CreateEmpty(surface, ops, 1, 1, 1);
  ops.FillSpan(surface.pixels.get(), 1, 0, 0, 0);
}

}  // namespace

void LoadBmpImage(gfx::CSurface& surface, const gfx::PixelOps& ops, std::string_view name,
                  uint16_t frames, const GameFiles& files) {
  const auto path = ResolveGameFile(files.folder, name);
  FileOpening opening;
  if (path) opening = OpenGameFile(files.folder, *path);
  // A file that breaks the folder rule is shown like a missing one, and reported.
  if (opening.problem == FileProblem::kNotAllowed)
    files.Report(NotInFolderText(Cp1252ToUtf8(name)));
  const char* complaint = "Inaccessible :";
  if (opening.file.IsOpen()) {
    // Past the largest picture's rows nothing is read: a huge file costs no more memory.
    std::vector<uint8_t> data(
        static_cast<size_t>(std::min<uint64_t>(opening.file.Size(), kMaxPictureFileBytes)));
    const auto n = opening.file.ReadAt(0, data.data(), data.size());
    data.resize(n ? *n : 0);
    complaint = LoadBmpBytes(surface, ops, data, frames);
    if (complaint == nullptr) return;
  } else {
    MakeFallback(surface, ops);
  }
  files.ShowMessage(complaint, GameFileText(files.folder, name));
}

const char* LoadBmpBytes(gfx::CSurface& surface, const gfx::PixelOps& ops,
                         const std::vector<uint8_t>& file, uint16_t frames) {
  const char* complaint = CheckHeaders(Bytes{file});
  if (complaint == nullptr) {
    LoadPixels(surface, ops, Bytes{file}, frames);
  } else {
    MakeFallback(surface, ops);
  }
  return complaint;
}

}  // namespace res
