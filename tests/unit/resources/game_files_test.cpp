// The folder rule's parts that the end-to-end tables (tests/unit/shell/game_folder_test.cpp) do
// not isolate: what lies inside a folder, part by part, and reads that stop at their bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "resources/game_files.h"
#include "support/zorvik_process.h"

namespace res {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

TEST(GameFolder, InsideMeansBelowTheFolderOnceLinksAreResolved) {
  ScratchFolder scratch;
  const fs::path root = scratch.path();
  fs::create_directories(root / "games/a/sub");
  fs::create_directories(root / "games/ab");
  fs::create_symlink("../ab", root / "games/a/out");
  fs::create_symlink("sub", root / "games/a/in");
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"games/a/x", true},                                     // need not exist yet
      {"games/a/sub/x", true},    {"games/a/sub/../x", true},  // ".." that stays inside
      {"games/a/in/x", true},                                  // a link that stays inside
      {"games/a", false},                                      // the folder itself
      {"games/ab/x", false},  // a name that only starts like the folder
      {"games/a/../ab/x", false}, {"games/a/out/x", false},  // a link out
      {"games/a/out", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInsideFolder(root / "games/a", root / c.path), c.inside) << c.path;
    EXPECT_EQ(IsInsideFolder(root / "games/a/", root / c.path), c.inside) << c.path << " (a/)";
  }
}

TEST(GameFolder, ReadsStopAtTheirBoundAndStreamsSeek) {
  ScratchFolder scratch;
  const std::string path = scratch.Write("file", "0123456789");
  const FileOpening opening = OpenRegularFile(path);
  ASSERT_EQ(opening.problem, FileProblem::kNone);
  EXPECT_EQ(opening.file.Size(), 10u);
  EXPECT_EQ(ReadFileBytes(opening.file, 9).problem, FileProblem::kTooLarge);
  const FileBytes all = ReadFileBytes(opening.file, 10);
  EXPECT_EQ(std::string(all.bytes.begin(), all.bytes.end()), "0123456789");

  FileStreamBuffer buffer(opening.file);
  std::istream in(&buffer);
  in.seekg(-3, std::ios::end);
  std::string tail;
  in >> tail;
  EXPECT_EQ(tail, "789");
  in.clear();
  in.seekg(2);
  char two[2];
  in.read(two, 2);
  EXPECT_EQ(std::string(two, 2), "23");
  EXPECT_EQ(in.tellg(), 4);

  EXPECT_EQ(OpenRegularFile(scratch.path() / "none").problem, FileProblem::kMissing);
  EXPECT_EQ(OpenRegularFile(scratch.path()).problem, FileProblem::kNotAllowed);
}

}  // namespace
}  // namespace res
