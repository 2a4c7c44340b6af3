// Finding and reading the assembly programs under tests/programs.
#include "support/program_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testing_support {

// Locates the test programs below the ZORVIK_TEST_DATA root, reads files whole and names scratch
// folders. Listed paths are relative, so a caller joins them to the programs folder again before
// reading.
std::filesystem::path ProgramsDir() {
  return std::filesystem::path(ZORVIK_TEST_DATA) / "programs";
}

std::vector<std::filesystem::path> ProgramFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ProgramsDir())) {
    if (entry.is_regular_file() && entry.path().extension() == ".zasm") {
      files.push_back(std::filesystem::relative(entry.path(), ProgramsDir()));
    }
  }
  // Directory iteration has no specified order; sorting keeps the list the same between runs.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path TestFolder(const std::string& stem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem + "_" + std::to_string(getpid());
  if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
  for (char& c : name) {
    // Parameterised test names contain slashes, which would turn one folder name into nested ones.
    if (c == '/') c = '_';
  }
  // Only the path is built here; the folder is not created.
  return std::filesystem::path(::testing::TempDir()) / name;
}

}  // namespace testing_support
