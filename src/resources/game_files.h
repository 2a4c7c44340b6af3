// The files a hosted program names: resource and BMP files in the game's folder. Names are
// 8-bit Windows-1252 text; a backslash separates folders like a slash, and a name may not leave
// the game's folder (no absolute path, drive or ".." component).
//
// The one rule for game folders, which the runtime, `zorvik run DIR`, `build` and `export-web`
// share: a game file is a regular file that lies inside the folder once every link is resolved.
// It is opened without following a final link and without waiting, so a link swapped in at the
// last moment, a FIFO, a device or a socket is refused and never read; readers bound what they
// read by what the runtime could ever load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace res {

// What the loaders need of the run that asks for a file: the folder that holds the program
// image (empty means the working directory), a message box for their complaints, and a line on
// the run's reports (standard error) for a file that breaks the folder rule. The box returns
// when the user has closed it; its texts are Windows-1252. Without them, complaints go unseen.
struct GameFiles {
  std::filesystem::path folder;
  std::function<void(std::string_view caption, std::string_view text)> show_message;
  std::function<void(std::string_view line)> report;

  void ShowMessage(std::string_view caption, std::string_view text) const {
    if (show_message) show_message(caption, text);
  }
  void Report(std::string_view line) const {
    if (report) report(line);
  }
};

// The file that name refers to, or nothing when the name is refused.
std::optional<std::filesystem::path> ResolveGameFile(const std::filesystem::path& folder,
                                                     std::string_view name);
// The full path as the user is shown it in a message: the folder, then the name as given.
std::string GameFileText(const std::filesystem::path& folder, std::string_view name);

// The most bytes of a picture file that can matter: the headers, a colour table and the rows of
// the largest picture (gfx::kMaxSurfacePixels) at 4 bytes per pixel, with room for padding and a
// gap before the rows. A BMP file is read no further; PNG files above it are refused.
constexpr uint64_t kMaxPictureFileBytes = (uint64_t{1} << 24) * 4 + (uint64_t{8} << 20);

// Why a file could not be opened or read.
enum class FileProblem : uint8_t {
  kNone,
  kMissing,     // nothing of that name
  kNotAllowed,  // not a regular file inside the folder: a link out, a folder, FIFO, device...
  kTooLarge,    // more bytes than the reader's bound
  kUnreadable,  // any other failure to open or read
};

// "not a file inside the game folder: NAME", the message for kNotAllowed.
std::string NotInFolderText(std::string_view name);

struct FileOpening;

// A regular file open for reading, closed when the object goes.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  // The file this held is closed when other goes.
  OpenFile& operator=(OpenFile&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(size_, other.size_);
    return *this;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The size when the file was opened.
  uint64_t Size() const { return size_; }
  // Reads up to size bytes from offset: the count read, short only at the file's end; nothing
  // on a read error.
  std::optional<size_t> ReadAt(uint64_t offset, void* data, size_t size) const;

 private:
  friend FileOpening OpenRegularFile(const std::filesystem::path& path);
  int fd_ = -1;
  uint64_t size_ = 0;
};

struct FileOpening {
  OpenFile file;  // open when problem is kNone
  FileProblem problem = FileProblem::kNone;
};

// Opens a regular file after resolving the links of its path, without following a final link
// (one put there since) and without blocking: a folder, FIFO, device or socket is kNotAllowed.
FileOpening OpenRegularFile(const std::filesystem::path& path);
// The same for a file that must lie inside folder (empty: the working directory) once every
// link is resolved; one outside is kNotAllowed and never opened.
FileOpening OpenGameFile(const std::filesystem::path& folder, const std::filesystem::path& path);
// Whether path, with every link resolved, lies inside folder (resolved likewise), below it.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

struct FileBytes {
  std::vector<uint8_t> bytes;
  FileProblem problem = FileProblem::kNone;
};
// The whole file when it holds at most limit bytes (kTooLarge otherwise, with nothing read).
FileBytes ReadFileBytes(const OpenFile& file, uint64_t limit);
// Hands the file's bytes to sink a piece at a time, no further than its size when it was opened
// (a file cut short since gives what is left), so that a copy never holds a file whole. False
// on a read error.
bool ReadInPieces(const OpenFile& file, const std::function<void(const char*, size_t)>& sink);

// A seekable input buffer over an open file, for readers that take a std::istream.
class FileStreamBuffer : public std::streambuf {
 public:
  explicit FileStreamBuffer(const OpenFile& file) : file_(file) {}

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  const OpenFile& file_;
  uint64_t buffer_start_ = 0;  // the file offset of the buffer's first byte
  char buffer_[4096];
};

}  // namespace res
