// `zorvik build` end to end: javac, conversion, pictures packed into resource files, and the
// errors a project can run into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "java/java_fixture.h"
#include "pack/resource_pack.h"
#include "resources/png_encoder.h"

namespace {

namespace fs = std::filesystem;

// Runs the real build tool as a child process on small projects written to disk, then checks its
// exit status, its printed text and the files it leaves. Each test gets its own temporary folder,
// with sources and pictures under src and results under out. A test writes files, calls Build, and
// reads messages, which holds the output of the latest run only. Files stay in place between
// builds within one test, so later steps add to or overwrite the earlier project.
class BuildCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_JAVAC();
    std::string pattern = (fs::temp_directory_path() / "zorvik-buildtest-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const fs::path& name, const std::string& text) {
    fs::create_directories((dir_ / "src" / name).parent_path());
    std::ofstream(dir_ / "src" / name, std::ios::binary) << text;
  }
  // Runs zorvik build; returns its exit status and fills `messages` with what it printed.
  int Build(const std::string& options = "") {
    // Errors go to stderr, and popen reads only stdout, so 2>&1 is needed for messages to hold
    // both.
    const std::string command = std::string(ZORVIK_BINARY) + " build " + (dir_ / "src").string() +
                                " -o " + (dir_ / "out").string() + " " + options + " 2>&1";
    messages.clear();
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      messages.append(buffer, n);
    // pclose returns a wait status rather than the exit code; WEXITSTATUS takes the code out of
    // it.
    return WEXITSTATUS(pclose(pipe));
  }
  static std::vector<uint8_t> Picture(uint8_t shade) {
    const std::vector<uint8_t> pixels(2 * 3 * 4, shade);
    return res::EncodePng(pixels.data(), 2, 3, res::PngChannels::Rgba);
  }
  static std::vector<uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  std::string messages;
};

const char* const kMain =
    "public class Main { public static void main(String[] a) { System.out.println(7); } }\n";

TEST_F(BuildCommand, WritesTheImageAndOneResourceFilePerPictureFolder) {
  Write("Main.java", kMain);
  const auto first = Picture(10), second = Picture(200);
  // Written in reverse name order, so the check on entries below cannot pass through creation
  // order alone.
  Write("res/sprites/01_b.png", std::string(second.begin(), second.end()));
  Write("res/sprites/00_a.png", std::string(first.begin(), first.end()));
  Write("res/sprites/notes.txt", "not a picture");
  ASSERT_EQ(Build(), 0) << messages;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "main.zvb"));
  const auto entries = tools::UnpackResources(Bytes(dir_ / "out" / "sc1_sprites"));
  ASSERT_EQ(entries.size(), 2u);  // in file-name order
  EXPECT_EQ(entries[0], first);
  EXPECT_EQ(entries[1], second);
}

TEST_F(BuildCommand, ProjectErrorsAreReportedWithStatus1) {
  Write("Main.java", "public class Main { }\n");
  EXPECT_EQ(Build(), 1);
  EXPECT_EQ(messages, "zorvik build: no class has a main(String[]) method\n");

  Write("Main.java", "public class Main { void f() { int x = ; } }\n");
  EXPECT_EQ(Build(), 1);
  EXPECT_NE(messages.find("zorvik build: javac reported errors"), std::string::npos);

  Write("Main.java", kMain);
  // Main.java from the step above still has its own main, so the project now has two.
  Write("Other.java", "class Other { public static void main(String[] a) { } }\n");
  EXPECT_EQ(Build(), 1);
  EXPECT_EQ(messages, "zorvik build: several classes have a main method; choose one with --main\n");
  EXPECT_EQ(Build("--main Other"), 0) << messages;

  // Other.java is still there, so this build needs --main to get past the choice of class and
  // reach the broken picture.
  Write("res/pics/0.png", "not a png");
  EXPECT_EQ(Build("--main Main"), 1);
  EXPECT_NE(messages.find("0.png"), std::string::npos) << messages;
}

TEST_F(BuildCommand, ListsEveryRefusedConstructAndTheirCount) {
  // Nothing calls f, yet its BitSet is reported too: the first refusal does not end the search.
  Write("Main.java",
        "public class Main {\n"
        "  public static void main(String[] a) {\n"
        "    System.out.println(\"a,b\".split(\"(?<=,)\").length);\n"
        "  }\n"
        "  static void f() { Object o = new java.util.BitSet(); }\n"
        "}\n");
  EXPECT_EQ(Build(), 1);
  EXPECT_EQ(messages,
            "Main.java:3: Main.main: the regular expression \"(?<=,)\" of String.split(String): "
            "look-behind groups are not supported\n"
            "Main.java:5: Main.f: the library class BitSet is not supported\n"
            "zorvik build: 2 constructs are not supported\n");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "main.zvb"));
}

}  // namespace
