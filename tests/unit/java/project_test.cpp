// Java projects from the command line: a fatal error named by source lines, `zorvik new` then
// `zorvik run` on the new folder, and the run cache that rebuilds only when something changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "java/java_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  std::string output;
  int status = -1;
};

Result Shell(const std::string& command) {
  Result r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.output.append(buffer, n);
  r.status = pclose(pipe);
  return r;
}

class JavaProject : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_JAVAC();
    std::string pattern = (fs::temp_directory_path() / "zorvik-project-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
  }
  // zorvik with the run cache inside the scratch folder.
  std::string Zorvik(const std::string& args) const {
    return "cd " + scratch_.string() + " && XDG_CACHE_HOME=" + (scratch_ / "cache").string() + " " +
           ZORVIK_BINARY + " " + args;
  }
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path scratch_;
};

TEST_F(JavaProject, AFatalErrorNamesMethodsAndLinesOfTheCallChain) {
  Write(scratch_ / "crash" / "Main.java", R"(public class Main {
  static int[] data;

  static void insert(int at, int v) {
    data[at] = v;
  }

  static void fill(int n) {
    for (int i = 0; i < n; i++) {
      insert(i, i * 2);
    }
  }

  public static void main(String[] args) {
    data = new int[4];
    fill(3);
    data = null;
    fill(2);
  }
}
)");
  ASSERT_EQ(Shell(Zorvik("build crash -o out")).status, 0);
  ASSERT_TRUE(fs::exists(scratch_ / "out" / "main.zvb.sym"));
  const Result run = Shell(Zorvik("run --headless out"));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("VM: illegal reference at Main.insert (Main.java:5), called from "
                            "Main.fill (Main.java:10), called from Main.main (Main.java:18)"),
            std::string::npos)
      << run.output;
  // The disassembly names the method and its lines.
  const Result dis = Shell(Zorvik("dis out/main.zvb"));
  EXPECT_NE(dis.output.find("; Main.insert (Main.java)"), std::string::npos) << dis.output;
  EXPECT_NE(dis.output.find("; line 5"), std::string::npos);
  // Without the symbols the error is the plain one.
  fs::remove(scratch_ / "out" / "main.zvb.sym");
  const Result plain = Shell(Zorvik("run --headless out"));
  EXPECT_NE(plain.output.find("VM: illegal reference"), std::string::npos);
  EXPECT_EQ(plain.output.find("Main.insert"), std::string::npos) << plain.output;
}

// A null string fails a concatenation where the converter's texts meet it, before the operands
// after it are worked out, whether it comes first or later.
TEST_F(JavaProject, ANullStringEndsAConcatenationAtItsLine) {
  const struct {
    const char* concatenation;
    size_t counts;  // the calls of count() made before the failure
  } kCases[] = {
      {"s + \"=\" + count()", 0},
      {"\"x\" + count() + s + count()", 1},
  };
  for (const auto& c : kCases) {
    fs::remove_all(scratch_ / "null");
    Write(scratch_ / "null" / "Main.java", std::string(R"(public class Main {
  static String none() { return null; }
  static int count() { System.out.println("counted"); return 1; }
  public static void main(String[] args) {
    String s = none();
    String t = )") + c.concatenation + R"(;
    System.out.println(t);
  }
}
)");
    ASSERT_EQ(Shell(Zorvik("build null -o out")).status, 0) << c.concatenation;
    const Result run = Shell(Zorvik("run --headless out"));
    EXPECT_NE(run.status, 0) << c.concatenation;
    size_t counts = 0;
    for (size_t at = run.output.find("] counted"); at != std::string::npos;
         at = run.output.find("] counted", at + 1)) {
      ++counts;
    }
    EXPECT_EQ(counts, c.counts) << c.concatenation << ": " << run.output;
    EXPECT_NE(run.output.find("FATAL ERROR: vm illegal reference at Main.main (Main.java:6)"),
              std::string::npos)
        << c.concatenation << ": " << run.output;
  }
}

TEST_F(JavaProject, NewWritesAProjectThatRunsAsItIs) {
  const Result made = Shell(Zorvik("new game"));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(fs::exists(scratch_ / "game" / "Main.java"));
  EXPECT_TRUE(fs::exists(scratch_ / "game" / "res" / "sprites" / "00_ball.png"));
  std::ifstream readme(scratch_ / "game" / "README.md");
  int lines = 0;
  for (std::string line; std::getline(readme, line);)
    ++lines;
  EXPECT_EQ(lines, 3);
  const Result run = Shell(Zorvik("run --headless --frames 5 game"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Shell(Zorvik("new game")).status == 0, false);  // never over an existing folder
}

TEST_F(JavaProject, RunRebuildsOnlyWhenASourceOrPictureChanged) {
  Write(scratch_ / "p" / "Main.java",
        "public class Main { public static void main(String[] a) { System.out.println(\"one\"); } "
        "}\n");
  const auto run = [&] { return Shell(Zorvik("run --headless p")); };
  Result first = run();
  EXPECT_NE(first.output.find("zorvik: building p"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("one"), std::string::npos);
  Result again = run();
  EXPECT_EQ(again.output.find("building"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("one"), std::string::npos);
  // A changed source (its size differs) builds again.
  Write(scratch_ / "p" / "Main.java",
        "public class Main { public static void main(String[] a) { System.out.println(\"two!\"); "
        "} }\n");
  Result changed = run();
  EXPECT_NE(changed.output.find("building"), std::string::npos);
  EXPECT_NE(changed.output.find("two!"), std::string::npos) << changed.output;
  // So does a new picture; then nothing again.
  fs::create_directories(scratch_ / "p" / "res" / "pics");
  fs::copy_file(fs::path(ZORVIK_TEST_DATA) / "java" / "project" / "dot.png",
                scratch_ / "p" / "res" / "pics" / "00_dot.png", fs::copy_options::none);
  EXPECT_NE(run().output.find("building"), std::string::npos);
  EXPECT_TRUE(fs::exists(scratch_ / "cache"));
  EXPECT_EQ(run().output.find("building"), std::string::npos);
  // A folder with its own main.zvb runs that image, without building.
  ASSERT_EQ(Shell(Zorvik("build p -o p")).status, 0);
  EXPECT_EQ(run().output.find("building"), std::string::npos);
}

}  // namespace
