// Finding, descrambling and decoding a resource entry.
#include "resources/resource_file.h"

#include <algorithm>
#include <istream>

#include "graphics/screen.h"
#include "resources/cp1252.h"
#include "resources/descrambler.h"
#include "resources/png_decoder.h"
#include "vm/errors.h"

namespace res {
namespace {

bool ReadBigEndian(std::istream& in, uint32_t* value) {
  uint8_t b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  *value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return true;
}

}  // namespace

uint64_t ResourceTable::EntryOffset(uint32_t n) const {
  uint64_t offset = data_start;
  for (uint32_t i = 0; i < n && i < sizes.size(); ++i)
    offset += sizes[i];
  return offset;
}

ResourceTable ReadResourceTable(std::istream& in) {
  ResourceTable table;
  uint32_t count = 0;
  if (!ReadBigEndian(in, &count) || static_cast<int32_t>(count) <= 0) return table;
  table.data_start = 4 + uint64_t{4} * count;
  // A file that ends inside its table holds only the sizes read so far.
  uint32_t size = 0;
  while (table.sizes.size() < count && ReadBigEndian(in, &size))
    table.sizes.push_back(size);
  return table;
}

std::string ResourceFileName(std::string_view name) {
  return "sc" + std::to_string(gfx::kDisplayScale) + "_" + std::string(name);
}

void LoadResourceImage(gfx::CSurface& surface, const gfx::PixelOps& ops, std::string_view name,
                       uint16_t frames, uint32_t n, const GameFiles& files) {
  const std::string file_name = ResourceFileName(name);
  const auto path = ResolveGameFile(files.folder, file_name);
  FileOpening opening;
  if (path) opening = OpenGameFile(files.folder, *path);
  if (!opening.file.IsOpen()) {
    // A file that breaks the folder rule is shown like a missing one, and reported.
    if (opening.problem == FileProblem::kNotAllowed) {
      files.Report(NotInFolderText(Cp1252ToUtf8(file_name)));
    }
    files.ShowMessage("Resource file not found", GameFileText(files.folder, file_name));
    vm::RaiseText("Resource not found");
  }
  FileStreamBuffer buffer(opening.file);
  std::istream in(&buffer);
  if (!LoadResourceEntry(surface, ops, in, frames, n)) {
    files.ShowMessage("Can't find this resource id", "surface");
  }
}

bool LoadResourceEntry(gfx::CSurface& surface, const gfx::PixelOps& ops, std::istream& in,
                       uint16_t frames, uint32_t n) {
  // Only the sizes up to entry n are read, and none is kept: a table that claims 2^31 entries
  // costs no memory, and no more time than the file's length.
  uint32_t count = 0;
  uint64_t offset = 0;
  uint32_t length = 0;
  if (ReadBigEndian(in, &count) && static_cast<int32_t>(count) > 0 && n < count) {
    offset = 4 + uint64_t{4} * count;
    uint32_t size = 0;
    for (uint32_t i = 0; i <= n && ReadBigEndian(in, &size); ++i) {
      if (i < n)
        offset += size;
      else
        length = size;
    }
  }
  if (length == 0) {
    gfx::CreateEmpty(surface, ops, 0, 0, frames);
    return false;
  }
  // Only the bytes that the file really holds are read; an entry cut short fails to decode, and
  // one larger than any picture file is not read at all.
  in.clear();
  in.seekg(0, std::ios::end);
  const auto file_size = static_cast<uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  const uint64_t available = offset < file_size ? file_size - offset : 0;
  const uint64_t wanted = length <= kMaxPictureFileBytes ? length : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(wanted, available)));
  if (!bytes.empty()) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Descramble(bytes.data(), bytes.data(), bytes.size());
  PngDecoder decoder;
  decoder.Decode(bytes.data(), bytes.size());
  surface.picture = decoder.TakePicture();
  gfx::CreateFromDecodedImage(surface, ops, frames);
  return true;
}

}  // namespace res
