// `zorvik asm` and `zorvik dis` as a user runs them: exit statuses, messages, files written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_files.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

class Commands : public testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the folders of the two tests apart, so they can run at the same time in
    // separate processes.
    dir_ = fs::temp_directory_path() /
           ("zorvik_commands_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& content) {
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before a command reads it.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }
  Result Run(const std::string& args) {
    // The shell splits this line at spaces, so the paths in it must hold none. Each run overwrites
    // both capture files, and a Result holds the output of one command only.
    const std::string command = std::string(ZORVIK_BINARY) + " " + args + " >" +
                                (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    // This is a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
    // WEXITSTATUS turns it back into 2.
    const int raw = std::system(command.c_str());
    return Result{WEXITSTATUS(raw), testing_support::ReadFile(dir_ / "out"),
                  testing_support::ReadFile(dir_ / "err")};
  }
  fs::path dir_;
};

TEST_F(Commands, AssembleThenDisassemble) {
  const fs::path source = Write("ok.zasm", ".method main class=0 id=0 args=0 locals=0\n  return\n");
  const fs::path image = dir_ / "ok.zvb";
  const Result assembled = Run("asm " + source.string() + " -o " + image.string());
  EXPECT_EQ(assembled.status, 0) << assembled.err;
  EXPECT_EQ(fs::file_size(image), 29u);
  const Result listed = Run("dis " + image.string());
  EXPECT_EQ(listed.status, 0);
  // The source calls the method main, but the listing names it m0.
  EXPECT_NE(listed.out.find(".method m0 class=0 id=0 args=0 locals=0\n    return\n"),
            std::string::npos)
      << listed.out;
}

TEST_F(Commands, BadArgumentsAndBadInput) {
  const fs::path good = Write("good.zasm", ".method main class=0 id=0 args=0 locals=0\nreturn\n");
  const fs::path bad = Write("bad.zasm", "; a comment\n  frobnicate\n");
  // Output file of the bad.zasm case, filled beforehand to show that a failed assembly leaves it
  // alone.
  const fs::path kept = Write("kept.zvb", "old");
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"asm", 2, "source is required"},
      {"asm " + good.string(), 2, "--output is required"},
      {"dis", 2, "image is required"},
      {"asm " + (dir_ / "missing.zasm").string() + " -o x", 1, "cannot read"},
      {"asm " + dir_.string() + " -o x", 1, "cannot read"},
      {"asm " + bad.string() + " -o " + kept.string(), 1,
       bad.string() + ":2: error: instruction outside a method"},
      {"asm " + good.string() + " -o " + (dir_ / "no" / "such" / "dir.zvb").string(), 1,
       "cannot write"},
      {"dis " + (dir_ / "missing.zvb").string(), 1, "cannot read"},
      {"dis " + dir_.string(), 1, "cannot read"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_EQ(testing_support::ReadFile(kept), "old");
}

}  // namespace
