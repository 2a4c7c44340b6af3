// Running the zorvik executable.
#include "support/zorvik_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "asm/assembler.h"
#include "resources/png_decoder.h"

namespace testing_support {
namespace {

// Runs the executable through one shell command built from quoted pieces, with both output streams
// sent to files in a scratch folder and read back afterwards. Tests also use such folders directly
// for their own files and assembled images, and can unpack a PNG into plain RGB bytes.
std::string Quote(const std::string& text) {
  std::string out = "'";
  // Single quotes cannot be escaped inside single quotes, so each one closes the string, adds an
  // escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult RunZorvik(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        int timeout_seconds) {
  // Removed on return, so both files must be read before then.
  ScratchFolder capture;
  // coreutils' timeout exits with 124 when the time ran out.
  std::string command =
      timeout_seconds > 0 ? "timeout -k 5 " + std::to_string(timeout_seconds) + " env" : "env";
  for (const auto& setting : env)
    command += " " + Quote(setting);
  command += " " + Quote(ZORVIK_BINARY);
  for (const auto& arg : args)
    command += " " + Quote(arg);
  command += " </dev/null >" + Quote((capture.path() / "out").string()) + " 2>" +
             Quote((capture.path() / "err").string());
  const int raw = std::system(command.c_str());
  ProcessResult result;
  result.out = Slurp(capture.path() / "out");
  result.err = Slurp(capture.path() / "err");
  // The raw value is a wait status, not an exit code. A shell whose child died of signal 11 itself
  // exits with 139, which matches the 128 + signal made below.
  if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) result.status = 128 + WTERMSIG(raw);
  return result;
}

ScratchFolder::ScratchFolder() {
  // The process id separates parallel test processes, the counter the folders within one process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("zorvik-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Clears what an earlier process with the same id may have left.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& content) const {
  const auto file = path_ / name;
  // The temporary stream closes at the end of this statement, so the file is written out before
  // its path is returned.
  std::ofstream(file, std::ios::binary) << content;
  return file.string();
}

std::string ScratchFolder::Assemble(const std::string& name, const std::string& source) const {
  const std::vector<uint8_t> image = tools::Assemble(source);
  return Write(name + ".zvb", std::string(image.begin(), image.end()));
}

std::vector<uint8_t> ReadPngRgb(const std::string& path, int* width, int* height) {
  const std::string bytes = Slurp(path);
  res::PngDecoder png;
  // On failure width and height stay unset.
  if (!png.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return {};
  *width = static_cast<int>(png.Width());
  *height = static_cast<int>(png.Height());
  std::vector<uint8_t> rgb;
  // Drops the alpha byte: pixel 2 copies bytes 8 to 10 and skips 11.
  for (size_t i = 0; i < size_t{png.Width()} * png.Height(); ++i)
    rgb.insert(rgb.end(), png.Rgba() + 4 * i, png.Rgba() + 4 * i + 3);
  return rgb;
}

}  // namespace testing_support
