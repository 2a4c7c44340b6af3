// Whole-file reads: unbounded for the tool commands, bounded for the player's files.
#include "shell/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shell {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

namespace {

// The first piece read from a pipe or device, or from a file that says it is empty (/proc);
// each further piece doubles what is held.
constexpr size_t kFirstPiece = size_t{64} << 10;

// Closes the descriptor however the read ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string SystemReason(int error_number) {
  return std::string("cannot be read: ") + std::strerror(error_number);
}

}  // namespace

template <class Bytes>
std::optional<Bytes> ReadFileUpTo(const std::filesystem::path& path, size_t max_bytes,
                                  FileKind kind, std::string* error) {
  // Without O_NONBLOCK a named pipe would block the open until something writes to it; only a
  // caller that takes pipes waits for one.
  const int flags = O_RDONLY | O_CLOEXEC | (kind == FileKind::kRegular ? O_NONBLOCK : 0);
  int fd = -1;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno == ENOENT ? "no such file" : SystemReason(errno);
    return std::nullopt;
  }
  const Descriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    *error = SystemReason(errno);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = "a folder, not a file";
    return std::nullopt;
  }
  const bool regular = S_ISREG(info.st_mode);
  if (!regular && kind == FileKind::kRegular) {
    *error = "not a regular file";
    return std::nullopt;
  }
  if (regular && static_cast<uint64_t>(info.st_size) > max_bytes) {
    *error = "larger than " + SizeText(max_bytes);
    return std::nullopt;
  }
  // One byte past what is expected tells whether the file ends there; past the bound, that it is
  // too large.
  const size_t expected =
      regular && info.st_size > 0 ? static_cast<size_t>(info.st_size) : kFirstPiece;
  Bytes bytes;
  bytes.resize(std::min(expected, max_bytes) + 1);
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) break;
      bytes.resize(std::min(std::max(used * 2, kFirstPiece), max_bytes + 1));
    }
    const ssize_t n = read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = SystemReason(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (used > max_bytes) {
    *error = "larger than " + SizeText(max_bytes);
    return std::nullopt;
  }
  bytes.resize(used);
  return bytes;
}

template std::optional<std::string> ReadFileUpTo(const std::filesystem::path&, size_t, FileKind,
                                                 std::string*);
template std::optional<std::vector<uint8_t>> ReadFileUpTo(const std::filesystem::path&, size_t,
                                                          FileKind, std::string*);

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (size_t{1} << 10) && bytes % (size_t{1} << 10) == 0)
    return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace shell
