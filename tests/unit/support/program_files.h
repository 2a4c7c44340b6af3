// The assembly programs under tests/programs, for the tests that run them and the tests that
// disassemble them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

std::filesystem::path ProgramsDir();
// Every .zasm file under ProgramsDir(), as paths relative to it, in sorted order.
std::vector<std::filesystem::path> ProgramFiles();
std::string ReadFile(const std::filesystem::path& path);
// A scratch folder of the running test's own, under the test temporary folder: ctest runs tests in
// parallel processes, and two tests writing the same file would read each other's bytes.
std::filesystem::path TestFolder(const std::string& stem);

}  // namespace testing_support
