// Packing and unpacking resource containers.
#include "pack/resource_pack.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "resources/descrambler.h"
#include "resources/game_files.h"
#include "resources/png_decoder.h"
#include "resources/resource_file.h"

namespace tools {
namespace {

// Most significant byte first: 258 is appended as 00 00 01 02, each cast keeping just the low
// eight bits of the shifted value.
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  out.insert(out.end(), {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // On some platforms a directory opens without error and fails only when read, which would pass
  // for an empty file. The error_code overload keeps is_directory from throwing its own exception
  // type.
  if (!in || std::filesystem::is_directory(path, ec)) {
    throw PackError(path.string() + ": cannot be read");
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture to pack: a regular file (inside the game folder when there is one), no larger than
// any picture file can be. A FIFO or device is refused, never read.
std::vector<uint8_t> ReadPicture(const std::filesystem::path& path,
                                 const std::optional<std::filesystem::path>& game_folder) {
  const res::FileOpening opening =
      game_folder ? res::OpenGameFile(*game_folder, path) : res::OpenRegularFile(path);
  if (opening.problem == res::FileProblem::kNotAllowed) {
    throw PackError(game_folder ? res::NotInFolderText(path.string())
                                : path.string() + ": not a file");
  }
  res::FileBytes file;
  if (opening.file.IsOpen()) file = res::ReadFileBytes(opening.file, res::kMaxPictureFileBytes);
  // Tested ahead of the general failure below, which would also match this problem and hide the
  // size limit from the user.
  if (file.problem == res::FileProblem::kTooLarge) {
    throw PackError(path.string() + ": larger than any picture (" +
                    std::to_string(res::kMaxPictureFileBytes >> 20) + " MiB)");
  }
  if (!opening.file.IsOpen() || file.problem != res::FileProblem::kNone) {
    throw PackError(path.string() + ": cannot be read");
  }
  // A member of a local is not moved implicitly on return, so without std::move the whole picture
  // would be copied.
  return std::move(file.bytes);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw PackError(path.string() + ": cannot be written");
}

}  // namespace

// Layout: the entry count, one size per entry, then the bodies back to back. Entries of 3 and 5
// bytes give a 12-byte header, bodies at 12 and 15, and 20 bytes in all. No offsets are stored, so
// sizes and bodies must keep the same order.
std::vector<uint8_t> PackResources(const std::vector<std::vector<uint8_t>>& entries) {
  if (entries.size() > INT32_MAX) throw PackError("too many entries");
  std::vector<uint8_t> out;
  AppendBigEndian(out, static_cast<uint32_t>(entries.size()));
  for (const auto& entry : entries) {
    // The cast below would drop the high bits: a size of 2^32 + 1 would be recorded as 1.
    if (entry.size() > UINT32_MAX) throw PackError("an entry is larger than 4 GiB");
    AppendBigEndian(out, static_cast<uint32_t>(entry.size()));
  }
  for (const auto& entry : entries) {
    // An offset, not a pointer, because resize may move the buffer.
    const size_t at = out.size();
    out.resize(at + entry.size());
    res::Descramble(out.data() + at, entry.data(), entry.size());  // scrambling is the same XOR
  }
  return out;
}

std::vector<std::vector<uint8_t>> UnpackResources(const std::vector<uint8_t>& container) {
  std::istringstream in(std::string(container.begin(), container.end()));
  const res::ResourceTable table = res::ReadResourceTable(in);
  std::vector<std::vector<uint8_t>> entries;
  // 64 bits wide, so adding a 32-bit size to a large offset does not wrap round.
  uint64_t at = table.data_start;
  for (const uint32_t size : table.sizes) {
    // Checked before the entry is allocated, so a false size costs no memory and the read stays
    // inside the container. With data at 12 and sizes 3 and 5, a 19-byte container fails on the
    // second entry, as 20 > 19.
    if (at + size > container.size()) throw PackError("the container is cut short");
    std::vector<uint8_t>& entry = entries.emplace_back(size);
    res::Descramble(entry.data(), container.data() + at, size);
    at += size;
  }
  // Matters when the table has no entries: the loop, with its own check, never runs then.
  if (at > container.size()) throw PackError("the container is cut short");
  return entries;
}

void PackFiles(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs,
               const std::optional<std::filesystem::path>& game_folder) {
  std::vector<std::vector<uint8_t>> entries;
  for (const auto& input : inputs) {
    std::vector<uint8_t> bytes = ReadPicture(input, game_folder);
    res::PngDecoder decoder;
    // Decoding serves only as a check; the file's original bytes are what gets packed.
    if (!decoder.Decode(bytes.data(), bytes.size())) {
      throw PackError(input.string() + ": not a PNG picture");
    }
    entries.push_back(std::move(bytes));
  }
  // Reached once every input has been read and checked, so out may even name one of the inputs.
  WriteFile(out, PackResources(entries));
}

std::vector<std::filesystem::path> UnpackFile(const std::filesystem::path& container,
                                              const std::filesystem::path& folder) {
  // Unpacked in full first, so a container that is cut short leaves no folder or partial set of
  // files behind.
  const auto entries = UnpackResources(ReadFile(container));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw PackError(folder.string() + ": cannot be made");
  std::vector<std::filesystem::path> written;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Skipping keeps the numbering: sizes 3, 0, 5 give 0.png and 2.png.
    if (entries[i].empty()) continue;
    written.push_back(folder / (std::to_string(i) + ".png"));
    WriteFile(written.back(), entries[i]);
  }
  return written;
}

}  // namespace tools
