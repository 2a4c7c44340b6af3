// The resource packer: PNG pictures in, a scrambled resource container out, and back again.
// `zorvik pack` and `zorvik unpack` are thin commands over these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A container whose entry i is entries[i], scrambled.
std::vector<uint8_t> PackResources(const std::vector<std::vector<uint8_t>>& entries);
// The descrambled entries of a container. Throws PackError when the table promises more bytes
// than the container holds.
std::vector<std::vector<uint8_t>> UnpackResources(const std::vector<uint8_t>& container);

// Reads the PNG files and writes their container to out. Throws PackError (naming the file)
// for a file that cannot be read, is no regular file (a FIFO, a device), is larger than any
// picture file (res::kMaxPictureFileBytes) or is not a PNG picture; out is then left untouched.
// With a game folder, every file must be a game file of it: one that lies outside once its links
// are resolved is refused ("not a file inside the game folder: FILE").
void PackFiles(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs,
               const std::optional<std::filesystem::path>& game_folder = std::nullopt);
// Writes entry i of the container as "<i>.png" in folder (made if missing); empty entries are
// skipped. Returns the files written.
std::vector<std::filesystem::path> UnpackFile(const std::filesystem::path& container,
                                              const std::filesystem::path& folder);

}  // namespace tools
