// Java projects from the command line: a fatal error named by source lines, `zorvik new` then
// `zorvik run` on the new folder, and the run cache that rebuilds only when something changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "java/java_fixture.h"
#include "support/zorvik_process.h"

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
  EXPECT_NE(run.output.find("VM: illegal reference: null reference reaching an array at "
                            "Main.insert (Main.java:5), called from Main.fill (Main.java:10), "
                            "called from Main.main (Main.java:18)"),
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

// What went wrong comes first, then the author's frames: a null dereference and an index out of
// range are told apart, and the runtime library's own frames (zorvik.rt) are left out.
TEST_F(JavaProject, AFatalErrorSaysWhatAndShowsTheAuthorsFramesFirst) {
  const struct {
    const char* statement;
    const char* error;  // what the run's error line holds, from its start
  } kCases[] = {
      {"int[] a = new int[5]; a[n] = 1;",
       "[Zorvik] VM: illegal reference: index 5 outside an array of length 5 at Main.poke "
       "(Main.java:3), called from Main.main (Main.java:6)"},
      {"Main m = null; m.field = n;",
       "[Zorvik] VM: illegal reference: null reference reaching field 0 at Main.poke "
       "(Main.java:3), called from Main.main (Main.java:6)"},
      {"Main m = null; m.size();",
       "[Zorvik] VM: illegal reference: null reference reaching Main.size at Main.poke "
       "(Main.java:3), called from Main.main (Main.java:6)"},
      // The library stops the run by a null store of its own: that is no fault of the author's
      // code, so only the plain error and the author's line are shown.
      {"Integer.valueOf(\"\");",
       "[Zorvik] VM: illegal reference at Main.poke (Main.java:3), called from Main.main "
       "(Main.java:6)"},
      // Parsing is a native that ends the run with Java's exception.
      {"Integer.parseInt(\"\");",
       "[Zorvik] java.lang.NumberFormatException: For input string: \"\" at Main.poke "
       "(Main.java:3), called from Main.main (Main.java:6)"},
  };
  for (const auto& c : kCases) {
    fs::remove_all(scratch_ / "fault");
    Write(scratch_ / "fault" / "Main.java", std::string(R"(public class Main {
  int field;
  static void poke(int n) { )") + c.statement + R"( }
  int size() { return field; }
  public static void main(String[] args) {
    poke(5);
  }
}
)");
    ASSERT_EQ(Shell(Zorvik("build fault -o out")).status, 0) << c.statement;
    const Result run = Shell(Zorvik("run --headless out"));
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << c.statement;
    EXPECT_NE(run.output.find(std::string(c.error) + "\n"), std::string::npos)
        << c.statement << ": " << run.output;
    EXPECT_EQ(run.output.find("zorvik.rt"), std::string::npos) << run.output;
  }
}

// A null string concatenates as "null", as in Java, whether it comes first or later, and every
// operand is worked out once, in order.
TEST_F(JavaProject, ANullStringConcatenatesAsNull) {
  const struct {
    const char* concatenation;
    const char* output;
  } kCases[] = {
      {"s + \"=\" + count()", "counted\nnull=1\n"},
      {"\"x\" + count() + s + count()", "counted\ncounted\nx1null1\n"},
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
    EXPECT_EQ(run.status, 0) << c.concatenation;
    EXPECT_EQ(run.output, c.output) << c.concatenation;
  }
}

TEST_F(JavaProject, NewWritesAProjectThatRunsAsItIs) {
  const Result made = Shell(Zorvik("new game"));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(fs::exists(scratch_ / "game" / "Main.java"));
  EXPECT_TRUE(fs::exists(scratch_ / "game" / "res" / "sprites" / "00_ball.png"));
  std::ifstream readme(scratch_ / "game" / "README.md");
  int lines = 0;
  for (std::string line; std::getline(readme, line);) {
    ++lines;
    // A link in it leads to a file that is there.
    if (const size_t at = line.find("]("); at != std::string::npos) {
      const std::string target = line.substr(at + 2, line.find(')', at) - at - 2);
      EXPECT_TRUE(fs::is_regular_file(target)) << line;
    }
  }
  EXPECT_EQ(lines, 4);
  const Result run = Shell(Zorvik("run --headless --frames 5 game"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Shell(Zorvik("new game")).status == 0, false);  // never over an existing folder
}

// The hint after `zorvik new` is a command that a shell runs as it is shown.
TEST_F(JavaProject, NewQuotesAFolderNameWithASpaceInItsHint) {
  const Result made = Shell(Zorvik("new 'my game'"));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(made.output.find("run it with: zorvik run 'my game'\n"), std::string::npos)
      << made.output;
  std::ifstream readme(scratch_ / "my game" / "README.md");
  std::stringstream text;
  text << readme.rdbuf();
  EXPECT_NE(text.str().find("`zorvik run 'my game'`"), std::string::npos) << text.str();
}

// A 2 x 1 24-bit BMP: a red pixel, then a green one.
std::string TwoPixelBmp() {
  std::string b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                   2,   0,   0,  0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0};
  b.resize(54, 0);
  return b + std::string("\0\0\xff\0\xff\0\0\0", 8);
}

// The BMP files of a project go beside the image, in their sub-folders, for `zorvik build` and
// `zorvik run DIR` alike; a link out of the project is not followed.
TEST_F(JavaProject, APicturesBmpInASubFolderIsShippedAndShown) {
  Write(scratch_ / "pics" / "Main.java", R"(import zorvik.ZvISL;
import zorvik.ZvSurface;
public class Main {
  public static void main(String[] args) {
    ZvISL isl = new ZvISL();
    ZvSurface dot = new ZvSurface("gfx/dot.bmp");
    isl.beginFrame();
    isl.clear(0, 0, 0);
    dot.moveTo(0, 319);
    dot.draw();
    isl.present();
  }
}
)");
  Write(scratch_ / "pics" / "gfx" / "dot.bmp", TwoPixelBmp());
  Write(scratch_ / "outside" / "secret.bmp", TwoPixelBmp());
  fs::create_directory_symlink(scratch_ / "outside", scratch_ / "pics" / "linked");
  const Result run = Shell(Zorvik("run --headless --format 888 --screenshot shot.png pics"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Inaccessible"), std::string::npos) << run.output;
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb =
      testing_support::ReadPngRgb((scratch_ / "shot.png").string(), &width, &height);
  ASSERT_EQ(rgb.size(), size_t{240} * 320 * 3);
  // The top-left corner: red, then green.
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 6),
            std::vector<uint8_t>({255, 0, 0, 0, 255, 0}));
  ASSERT_EQ(Shell(Zorvik("build pics -o out")).status, 0);
  EXPECT_TRUE(fs::is_regular_file(scratch_ / "out" / "gfx" / "dot.bmp"));
  EXPECT_FALSE(fs::exists(scratch_ / "out" / "linked"));
  // A picture that is a link out of the project stops the build; nothing of it is copied.
  fs::create_symlink(scratch_ / "outside" / "secret.bmp", scratch_ / "pics" / "gfx" / "out.bmp");
  const Result refused = Shell(Zorvik("build pics -o out2"));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("not a file inside the game folder: gfx/out.bmp"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(scratch_ / "out2" / "gfx" / "out.bmp"));
}

// `zorvik run DIR --main CLASS` chooses among several main classes, as `zorvik build` does; a
// changed choice builds again.
TEST_F(JavaProject, RunTakesMainForAProjectWithSeveralMainClasses) {
  for (const char* name : {"One", "Two"}) {
    Write(scratch_ / "two" / (std::string(name) + ".java"),
          std::string("public class ") + name +
              " { public static void main(String[] a) { System.out.println(\"" + name +
              " runs\"); } }\n");
  }
  const Result unchosen = Shell(Zorvik("run --headless two"));
  EXPECT_NE(unchosen.status, 0);
  EXPECT_NE(unchosen.output.find("choose one with --main"), std::string::npos) << unchosen.output;
  for (const char* name : {"Two", "One"}) {
    const Result run = Shell(Zorvik(std::string("run --headless --main ") + name + " two"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string(name) + " runs"), std::string::npos) << run.output;
  }
  // Not for an image: the option would be ignored.
  ASSERT_EQ(Shell(Zorvik("build two --main One -o out")).status, 0);
  const Result image = Shell(Zorvik("run --headless --main One out"));
  EXPECT_EQ(WEXITSTATUS(image.status), 2) << image.output;
  EXPECT_NE(image.output.find("--main and --sdk are for a folder of Java sources"),
            std::string::npos)
      << image.output;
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

// One shell edits and runs the project in a loop, so every run of it builds again; another runs
// it all the while. Each run sees one whole build, old or new (a run that comes during a build
// waits for it): never a half-written image, always the program's line. Old builds go.
TEST_F(JavaProject, RunsDuringRebuildsSeeAWholeBuild) {
  Write(scratch_ / "p" / "Main.java",
        "public class Main { public static void main(String[] a) { System.out.println(\"ran\"); } "
        "}\n");
  ASSERT_EQ(Shell(Zorvik("run --headless p")).status, 0);
  const std::string run =
      "XDG_CACHE_HOME=" + (scratch_ / "cache").string() + " " + ZORVIK_BINARY + " run --headless p";
  const std::string script =
      "cd " + scratch_.string() +
      " || exit 1; (for i in 1 2 3; do echo \"// $i\" >> p/Main.java; " + run +
      " >> edits.log 2>&1 || echo FAILED >> edits.log; done) & editor=$!; runs=0; "
      "while kill -0 $editor 2>/dev/null; do out=$(" +
      run +
      " 2>&1); case \"$out\" in *ran*) ;; *) echo \"BAD RUN: $out\";; esac; "
      "runs=$((runs+1)); done; wait; cat edits.log; echo runs=$runs";
  const Result race = Shell("bash -c '" + script + "'");
  EXPECT_EQ(race.output.find("BAD RUN"), std::string::npos) << race.output;
  EXPECT_EQ(race.output.find("FAILED"), std::string::npos) << race.output;
  EXPECT_EQ(race.output.find("not a valid program image"), std::string::npos) << race.output;
  // The cache holds the build in use, and no build that no run holds.
  int builds = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scratch_ / "cache"))
    builds += entry.path().filename() == "main.zvb" ? 1 : 0;
  EXPECT_EQ(builds, 1) << race.output;
}

}  // namespace
