// Reading whole files: for the tool commands, and with a size bound for every file the player
// names (key map, controls, input script, saved states), so that no file, however large or
// endless (/dev/zero), costs more than its bound, and a failed read is an error, never an empty
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shell {

std::optional<std::string> ReadWholeFile(const std::string& path);

// What a bounded read takes.
enum class FileKind : uint8_t {
  kRegular,   // a regular file only: anything else is refused before it is read
  kReadable,  // also a pipe or a device (a shell's `<(...)`): read up to the bound
};

// The bytes of the file at path when it holds at most max_bytes. A regular file takes one
// allocation of its size (read until its end, should it grow or shrink meanwhile); nothing is
// read or allocated past max_bytes + 1. Nothing, with the reason in *error ("no such file",
// "a folder, not a file", "not a regular file", "larger than 1 MiB", "cannot be read: ..."),
// otherwise; the caller names the file.
template <class Bytes>
std::optional<Bytes> ReadFileUpTo(const std::filesystem::path& path, size_t max_bytes,
                                  FileKind kind, std::string* error);

extern template std::optional<std::string> ReadFileUpTo(const std::filesystem::path&, size_t,
                                                        FileKind, std::string*);
extern template std::optional<std::vector<uint8_t>> ReadFileUpTo(const std::filesystem::path&,
                                                                 size_t, FileKind, std::string*);

// A byte count as the bounds are written: "256 MiB", "64 KiB", "100 bytes".
std::string SizeText(size_t bytes);

}  // namespace shell
