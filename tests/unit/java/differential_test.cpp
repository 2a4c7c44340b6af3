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
const char* const kPrograms[] = {
    "arithmetic",   "arrays",        "objects",      "switches",        "strings",
    "vectors",      "threads",       "garbage",      "stack_shapes",    "builders",
    "text_library", "casts",         "math",         "random",          "vector_iteration",
    "enums",        "concatenation", "int_overflow", "long_arithmetic", "float_double",
    "wide_garbage", "printing",      "formatting"};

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
