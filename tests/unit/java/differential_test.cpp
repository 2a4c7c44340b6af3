// Differential tests: each program under tests/java/ runs on a real JVM and, after
// `zorvik build`, on `zorvik run --headless`; their standard output must be identical.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "java/java_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each program exercises a group of features.
const char* const kPrograms[] = {"arithmetic",
                                 "arrays",
                                 "objects",
                                 "switches",
                                 "strings",
                                 "vectors",
                                 "threads",
                                 "garbage",
                                 "stack_shapes",
                                 "builders",
                                 "text_library",
                                 "casts",
                                 "math",
                                 "random",
                                 "vector_iteration",
                                 "enums",
                                 "concatenation",
                                 "int_overflow",
                                 "long_arithmetic",
                                 "float_double",
                                 "wide_garbage",
                                 "printing",
                                 "formatting",
                                 "split_regex",
                                 "string_helpers",
                                 "interface_defaults",
                                 "collections",
                                 "arrays_library"};

std::string Capture(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

class Differential : public ::testing::TestWithParam<const char*> {};

// The program's standard output on the JVM and on Zorvik (and its standard error too, when
// asked for). Both runs must succeed, or with `fails` both must fail.
void RunFolder(const fs::path& source, std::string* expected, std::string* actual,
               std::string* expected_errors = nullptr, std::string* actual_errors = nullptr,
               bool fails = false) {
  std::string pattern = (fs::temp_directory_path() / "zorvik-diff-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path scratch = pattern;
  const fs::path zorvik = ZORVIK_BINARY;
  const std::string sdk = (zorvik.parent_path() / "sdk" / "java").string();
  const std::string errors = (scratch / "errors.txt").string();
  const auto read_errors = [&](std::string* into) {
    if (!into) return;
    int ignored = 0;
    *into = Capture("cat " + errors, &ignored);
  };

  int status = 0;
  Capture("javac --release 8 -Xlint:-options -cp " + sdk + " -d " + (scratch / "jvm").string() +
              " " + (source / "*.java").string() + " 2>&1",
          &status);
  ASSERT_EQ(status, 0);
  *expected =
      Capture("java -cp " + (scratch / "jvm").string() + ":" + sdk + " Main 2>" + errors, &status);
  ASSERT_EQ(status != 0, fails);
  read_errors(expected_errors);

  const std::string built = Capture(
      zorvik.string() + " build " + source.string() + " -o " + (scratch / "out").string() + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << built;
  *actual = Capture(
      zorvik.string() + " run --headless " + (scratch / "out").string() + " 2>" + errors, &status);
  EXPECT_EQ(status != 0, fails);
  read_errors(actual_errors);
  fs::remove_all(scratch);
}

void RunBoth(const char* program, std::string* expected, std::string* actual,
             std::string* expected_errors = nullptr, std::string* actual_errors = nullptr) {
  RunFolder(fs::path(ZORVIK_TEST_DATA) / "java" / program, expected, actual, expected_errors,
            actual_errors);
}

TEST_P(Differential, SameOutputAsTheJvm) {
  REQUIRE_JAVAC();
  std::string expected, actual;
  RunBoth(GetParam(), &expected, &actual);
  // Standard output is the program's alone: the runtime's thread lines go to standard error.
  EXPECT_EQ(actual, expected);
}

// Programs that print on System.err: both streams are the JVM's.
TEST(DifferentialStreams, SameOutputAndErrorsAsTheJvm) {
  REQUIRE_JAVAC();
  for (const char* program : {"error_stream"}) {
    SCOPED_TRACE(program);
    std::string expected, actual, expected_errors, actual_errors;
    RunBoth(program, &expected, &actual, &expected_errors, &actual_errors);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual_errors, expected_errors);
  }
}

// A format Java refuses ends the program with Java's exception, after what was printed before.
TEST(DifferentialStreams, FormatErrorsAreJavasExceptions) {
  REQUIRE_JAVAC();
  const char* const kCalls[] = {R"(String.format("%q", 1))", R"(String.format("%d", "text"))",
                                R"(String.format("%5.2d", 3))", R"(String.format("%s %s", "one"))"};
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    std::string pattern = (fs::temp_directory_path() / "zorvik-format-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    {
      std::ofstream main(folder / "Main.java");
      main << "public class Main { public static void main(String[] a) {\n"
           << "  System.out.println(\"before\");\n"
           << "  System.out.println(" << call << ");\n} }\n";
    }
    std::string expected, actual, expected_errors, actual_errors;
    RunFolder(folder, &expected, &actual, &expected_errors, &actual_errors, /*fails=*/true);
    fs::remove_all(folder);
    EXPECT_EQ(actual, expected);
    // "Exception in thread "main" java.util.X: message", then Java's stack trace.
    const size_t start = expected_errors.find("java.util.");
    ASSERT_NE(start, std::string::npos) << expected_errors;
    const std::string exception = expected_errors.substr(start, expected_errors.find('\n') - start);
    EXPECT_NE(actual_errors.find(exception), std::string::npos) << actual_errors;
  }
}

// A one-statement program in a fresh folder, for the error tests.
fs::path OneStatement(const std::string& statement) {
  std::string pattern = (fs::temp_directory_path() / "zorvik-statement-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path folder = pattern;
  std::ofstream(folder / "Main.java")
      << "public class Main { public static void main(String[] a) {\n"
      << "  System.out.println(\"before\");\n"
      << "  " << statement << "\n} }\n";
  return folder;
}

// A pattern or replacement Java refuses ends the program with Java's exception and message, the
// pattern and the caret under the place included, after what was printed before.
TEST(DifferentialStreams, RegexErrorsAreJavasExceptions) {
  REQUIRE_JAVAC();
  const char* const kStatements[] = {
      R"(System.out.println("x".split("*a").length);)",
      R"(System.out.println("x".matches("[abc"));)",
      R"(System.out.println("x".replaceAll("a{2,1}", ""));)",
      R"(System.out.println("x".replaceFirst("(a", ""));)",
      R"(System.out.println("abc".replaceAll("b", "$2"));)",
      R"(System.out.println("abc".replaceAll("b", "\\"));)",
  };
  for (const char* statement : kStatements) {
    SCOPED_TRACE(statement);
    const fs::path folder = OneStatement(statement);
    std::string expected, actual, expected_errors, actual_errors;
    RunFolder(folder, &expected, &actual, &expected_errors, &actual_errors, /*fails=*/true);
    fs::remove_all(folder);
    EXPECT_EQ(actual, expected);
    // "Exception in thread "main" java.X: message" and the message's lines, then the trace.
    const size_t start = expected_errors.find("java.");
    const size_t trace = expected_errors.find("\n\tat ");
    ASSERT_NE(trace, std::string::npos) << expected_errors;
    const std::string exception = expected_errors.substr(start, trace - start);
    EXPECT_NE(actual_errors.find(exception), std::string::npos) << actual_errors;
  }
}

// A pattern that only reaches split at run time, and that the runtime's matcher leaves out, ends
// the program with Java's exception class and the reason.
TEST(JavaRegex, AnUnsupportedPatternMadeAtRunTimeEndsTheProgram) {
  REQUIRE_JAVAC();
  const fs::path folder = OneStatement(
      R"~(String p = "(?=b)"; if (a != null) p = ""; System.out.println("ab".split(p).length);)~");
  const fs::path out = folder / "out";
  int status = 0;
  const std::string built = Capture(
      std::string(ZORVIK_BINARY) + " build " + folder.string() + " -o " + out.string() + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << built;
  const std::string run =
      Capture(std::string(ZORVIK_BINARY) + " run --headless " + out.string() + " 2>&1", &status);
  fs::remove_all(folder);
  EXPECT_NE(status, 0);
  EXPECT_NE(run.find("before\n"), std::string::npos) << run;
  EXPECT_NE(run.find("java.util.regex.PatternSyntaxException: look-ahead groups are not supported "
                     "near index 0\n(?=b)\n^"),
            std::string::npos)
      << run;
}

// A program past every limit of the device's tables: 40 classes and 600 methods, virtual calls
// on classes whose ids pass 15, and more than 65520 bytes live (an array of more than 64 KiB
// among them) in the default 1 MiB heap.
std::string LargeProgram() {
  std::string text = "public class Main {\n  public static void main(String[] args) {\n";
  text += "    C1[] objects = new C1[39];\n";
  for (int k = 1; k < 40; ++k) {
    // Chains of five classes: C1 <- C2 <- ... <- C5, C6 <- ... (each chain's root extends C1).
    text += "    objects[" + std::to_string(k - 1) + "] = new C" + std::to_string(k) + "();\n";
  }
  text += R"(    long total = 0;
    for (int i = 0; i < objects.length; i++) total += objects[i].value(i);
    System.out.println("total " + total);
    int n = 0;
    for (C1 o : objects) if (o instanceof C37) n++;
    System.out.println("instances " + n + " " + ((C33) objects[32]).value(1));
    int[][] keep = new int[40][];
    for (int i = 0; i < keep.length; i++) {
      keep[i] = new int[1000];
      for (int j = 0; j < 1000; j++) keep[i][j] = i * j;
    }
    long[] big = new long[10000];
    for (int i = 0; i < big.length; i++) big[i] = (long) i * i;
    long sum = 0;
    for (int[] row : keep) for (int v : row) sum += v;
    for (long v : big) sum += v;
    System.out.println("sum " + sum + " " + g0(3));
  }
)";
  for (int g = 0; g < 13; ++g) {
    text += "  static int g" + std::to_string(g) + "(int x) { return " +
            (g == 12 ? std::string("x") : "g" + std::to_string(g + 1) + "(x * 3 + 1)") + "; }\n";
  }
  text += "}\n";
  for (int k = 1; k < 40; ++k) {
    const std::string n = std::to_string(k);
    const std::string super =
        k == 1 ? "" : (k % 5 == 1 ? " extends C1" : " extends C" + std::to_string(k - 1));
    text += "class C" + n + super + " {\n";
    text += "  int value(int i) { return f0(i) + " + n + "; }\n";
    for (int f = 0; f < 13; ++f) {
      const std::string next =
          f == 12 ? "x * " + n : "f" + std::to_string(f + 1) + "(x + 1) ^ " + n;
      text += "  static int f" + std::to_string(f) + "(int x) { return " + next + "; }\n";
    }
    text += "}\n";
  }
  return text;
}

TEST(DifferentialLarge, FortyClassesAndSixHundredMethods) {
  REQUIRE_JAVAC();
  std::string pattern = (fs::temp_directory_path() / "zorvik-large-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "Main.java") << LargeProgram();
  std::string expected, actual;
  RunFolder(folder, &expected, &actual);
  fs::remove_all(folder);
  EXPECT_EQ(actual, expected);
  EXPECT_NE(expected.find("sum "), std::string::npos);
}

// An image the converter wrote before Java's numbers (format 0 1, kept as it was made, its
// source beside it) runs with the device's 31-bit words and float texts, as it always did.
TEST(EarlierJavaImages, KeepTheDevicesWords) {
  const fs::path folder = fs::path(ZORVIK_TEST_DATA) / "java" / "format01";
  int status = 0;
  const std::string out = Capture(
      std::string(ZORVIK_BINARY) + " run --headless " + folder.string() + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "-1 352516352 99162322 -4\n2\n0.333333\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, Differential, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
