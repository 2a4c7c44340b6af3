// Every fuzz target over its kept corpus and its past findings (fuzz/corpus/NAME and
// fuzz/regressions/NAME), in the ordinary builds: a finding that comes back fails here in seconds,
// without libFuzzer. A target aborts (a failed check, or a sanitizer report in the sanitizer
// build) on the input that broke it; the inputs replayed are listed on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

const char* const kTargets[] = {"image", "resource", "png",        "bmp",      "input_script",
                                "asm",   "disasm",   "class_file", "settings", "state"};

std::vector<std::filesystem::path> Inputs(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const auto folder = std::filesystem::path(ZORVIK_FUZZ_DIR) / kind / target;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      // A dot file (.gitkeep) only keeps an empty folder in the tree.
      if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
        files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzCorpus, EveryTargetHasACorpus) {
  std::vector<std::string> registered;
  for (const fuzz::Target& t : fuzz::Targets())
    registered.push_back(t.name);
  std::sort(registered.begin(), registered.end());
  std::vector<std::string> listed(std::begin(kTargets), std::end(kTargets));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(registered, listed);
  // libFuzzer, run by hand over a target's corpus and findings, stops at once on a folder that
  // is not there.
  for (const char* target : kTargets) {
    EXPECT_FALSE(Inputs(target).empty()) << target;
    for (const char* kind : {"corpus", "regressions"})
      EXPECT_TRUE(
          std::filesystem::is_directory(std::filesystem::path(ZORVIK_FUZZ_DIR) / kind / target))
          << kind << "/" << target;
  }
}

class FuzzReplay : public testing::TestWithParam<const char*> {};

TEST_P(FuzzReplay, RunsOverItsCorpusAndFindings) {
  const std::string name = GetParam();
  const auto found = std::find_if(fuzz::Targets().begin(), fuzz::Targets().end(),
                                  [&](const fuzz::Target& t) { return t.name == name; });
  ASSERT_NE(found, fuzz::Targets().end()) << name;
  for (const auto& file : Inputs(name)) {
    std::fprintf(stderr, "replaying %s\n", file.string().c_str());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(found->entry(bytes.data(), bytes.size()), 0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
