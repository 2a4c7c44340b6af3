// Turning a hosted program's file name into a path inside the game's folder, and opening game
// files so that nothing outside the folder, and nothing but a regular file, is ever read.
#include "resources/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>

#include "resources/cp1252.h"

namespace res {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The path with every link resolved, or nothing when even that fails.
std::optional<fs::path> Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path.empty() ? fs::path(".") : path, ec);
  if (ec) return std::nullopt;
  return resolved;
}

}  // namespace

std::optional<fs::path> ResolveGameFile(const fs::path& folder, std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive
  fs::path path = folder;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end]))
      ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") path /= Cp1252ToUtf8(part);
    start = end + 1;
  }
  return path;
}

std::string GameFileText(const fs::path& folder, std::string_view name) {
  std::string text = folder.string();
  if (!text.empty() && !IsSeparator(text.back())) text += '/';
  return text + std::string(name);
}

std::string NotInFolderText(std::string_view name) {
  return "not a file inside the game folder: " + std::string(name);
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) close(fd_);
}

OpenFile::OpenFile(OpenFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
}

std::optional<size_t> OpenFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  if (fd_ < 0) return std::nullopt;
  size_t done = 0;
  while (done < size) {
    if (offset + done > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t n =
        pread(fd_, static_cast<char*>(data) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

FileOpening OpenRegularFile(const fs::path& path) {
  FileOpening result;
  const auto resolved = Resolved(path);
  if (!resolved) {
    result.problem = FileProblem::kUnreadable;
    return result;
  }
  // What the name is now decides before anything is opened: opening a device can have effects.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(*resolved, ec);
  if (status.type() == fs::file_type::not_found) {
    result.problem = FileProblem::kMissing;
    return result;
  }
  if (status.type() != fs::file_type::regular) {
    result.problem = FileProblem::kNotAllowed;
    return result;
  }
  // The name may change in between: no final link is followed, a FIFO put there does not block
  // the open, and what was opened is checked again.
  const int fd = open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    result.problem = errno == ENOENT  ? FileProblem::kMissing
                     : errno == ELOOP ? FileProblem::kNotAllowed
                                      : FileProblem::kUnreadable;
    return result;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    result.problem = FileProblem::kNotAllowed;
    return result;
  }
  result.file.fd_ = fd;
  result.file.size_ = static_cast<uint64_t>(std::max<off_t>(info.st_size, 0));
  return result;
}

bool IsInsideFolder(const fs::path& folder, const fs::path& path) {
  const auto root = Resolved(folder);
  const auto resolved = Resolved(path);
  if (!root || !resolved) return false;
  // Compared part by part, so "/games/a" does not hold "/games/ab"; a trailing separator of the
  // root is an empty last part.
  auto r = root->begin(), p = resolved->begin();
  for (; r != root->end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root->end()) break;
    if (p == resolved->end() || *r != *p) return false;
  }
  return p != resolved->end();
}

FileOpening OpenGameFile(const fs::path& folder, const fs::path& path) {
  if (!IsInsideFolder(folder, path)) {
    FileOpening result;
    std::error_code ec;
    result.problem =
        fs::exists(fs::symlink_status(path, ec)) ? FileProblem::kNotAllowed : FileProblem::kMissing;
    return result;
  }
  return OpenRegularFile(path);
}

FileBytes ReadFileBytes(const OpenFile& file, uint64_t limit) {
  FileBytes result;
  if (file.Size() > limit) {
    result.problem = FileProblem::kTooLarge;
    return result;
  }
  result.bytes.resize(static_cast<size_t>(file.Size()));
  const auto n = file.ReadAt(0, result.bytes.data(), result.bytes.size());
  if (!n) {
    result.bytes.clear();
    result.problem = FileProblem::kUnreadable;
    return result;
  }
  // A file cut short since it was opened holds what is left; one that grew, what it held.
  result.bytes.resize(*n);
  return result;
}

bool ReadInPieces(const OpenFile& file, const std::function<void(const char*, size_t)>& sink) {
  std::vector<char> piece(size_t{64} << 10);
  for (uint64_t at = 0; at < file.Size();) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), file.Size() - at));
    const std::optional<size_t> n = file.ReadAt(at, piece.data(), want);
    if (!n) return false;
    if (*n == 0) break;
    sink(piece.data(), *n);
    at += *n;
  }
  return true;
}

FileStreamBuffer::int_type FileStreamBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const uint64_t next = buffer_start_ + static_cast<uint64_t>(egptr() - eback());
  const auto n = file_.ReadAt(next, buffer_, sizeof buffer_);
  if (!n || *n == 0) return traits_type::eof();
  buffer_start_ = next;
  setg(buffer_, buffer_, buffer_ + *n);
  return traits_type::to_int_type(*gptr());
}

FileStreamBuffer::pos_type FileStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which) {
  const auto here = static_cast<off_type>(buffer_start_) + (gptr() - eback());
  const off_type base = dir == std::ios_base::beg   ? 0
                        : dir == std::ios_base::cur ? here
                                                    : static_cast<off_type>(file_.Size());
  return seekpos(pos_type(base + offset), which);
}

FileStreamBuffer::pos_type FileStreamBuffer::seekpos(pos_type position,
                                                     std::ios_base::openmode which) {
  if (!(which & std::ios_base::in) || off_type(position) < 0) return pos_type(off_type(-1));
  // The next read starts there.
  buffer_start_ = static_cast<uint64_t>(off_type(position));
  setg(buffer_, buffer_, buffer_);
  return position;
}

}  // namespace res
