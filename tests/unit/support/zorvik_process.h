// Runs the zorvik executable as the user would, for end-to-end tests: a scratch folder per test
// for images, scripts, screenshots and the settings store, and the run's output and status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended it
};

// Runs build/zorvik with the arguments (each quoted for the shell) and extra environment
// settings ("NAME=VALUE"); nothing is read from standard input. With a timeout, a run still going
// after that many seconds is ended (SIGTERM, then SIGKILL) and its status is kTimedOut.
ProcessResult RunZorvik(const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}, int timeout_seconds = 0);
constexpr int kTimedOut = 124;

// A fresh folder under the system's temporary folder, removed when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file into the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& content) const;
  // Assembles the source into NAME.zvb in the folder and returns its full path.
  std::string Assemble(const std::string& name, const std::string& source) const;

 private:
  std::filesystem::path path_;
};

// Reads a PNG written by zorvik as 8-bit RGB rows from the top; empty when it cannot.
std::vector<uint8_t> ReadPngRgb(const std::string& path, int* width, int* height);

}  // namespace testing_support
