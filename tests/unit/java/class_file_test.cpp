// The class-file reader on good and bad input: every truncation and a few thousand byte
// mutations of a real class file end in a clear error or a converted program, never a crash.
#include "java/class_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "image/image_writer.h"
#include "java/converter.h"
#include "java/java_fixture.h"

namespace tools::java {
namespace {

// Checks the class-file reader against one small class compiled by javac, first as it is and then
// damaged. The fixture keeps both the parsed class and its raw bytes in static members, so the
// tests share them and must copy the bytes before changing them. Cut or lengthened copies must be
// refused by the reader itself, while mutated copies go on through conversion and image writing.
const char* const kSource = R"(
public class Sample implements Runnable {
  static final int LIMIT = 100000;
  static String name = "sample";
  int count;
  float speed = 1.5f;
  public void run() { count++; }
  public static void main(String[] args) {
    Sample s = new Sample();
    for (int i = 0; i < 3; i++) s.run();
    switch (s.count) { case 1: case 2: break; case 300: s.count = LIMIT; break; }
    System.out.println(name + s.count);
  }
}
)";

class ClassFileReader : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_JAVAC();
    // Empty bytes_ marks that nothing is loaded yet. It is filled last, so a failed compile leaves
    // it empty and the next test tries again.
    if (bytes_.empty()) {
      const auto classes = testing_support::CompileJava({{"Sample.java", kSource}});
      ASSERT_EQ(classes.size(), 1u);
      sample_ = classes[0];
      bytes_ = Raw();
    }
  }
  static std::vector<uint8_t> Raw();
  static std::vector<uint8_t> bytes_;
  static ClassFile sample_;
};

std::vector<uint8_t> ClassFileReader::bytes_;
ClassFile ClassFileReader::sample_;

std::vector<uint8_t> ClassFileReader::Raw() {
  const std::string folder = testing_support::CompiledFolder({{"Sample.java", kSource}});
  std::ifstream in(std::filesystem::path(folder) / "Sample.class", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

TEST_F(ClassFileReader, ReadsNamesMembersCodeAndLines) {
  EXPECT_EQ(sample_.name, "Sample");
  EXPECT_EQ(sample_.super_name, "java/lang/Object");
  ASSERT_EQ(sample_.interfaces.size(), 1u);
  EXPECT_EQ(sample_.interfaces[0], "java/lang/Runnable");
  EXPECT_EQ(sample_.source_file, "Sample.java");
  ASSERT_EQ(sample_.fields.size(), 4u);
  // Fields come in source order, so index 0 is LIMIT, a static final int whose value javac stores
  // as a constant.
  EXPECT_TRUE(sample_.fields[0].constant_value.has_value());
  // The list also holds the constructor and the static initializer that javac adds for name, and
  // these need code and lines too.
  for (const MethodInfo& m : sample_.methods) {
    ASSERT_TRUE(m.code.has_value()) << m.name;
    EXPECT_FALSE(m.code->lines.empty());
  }
}

// Converting a mutated class file either works or throws one of the converter's errors.
void ConvertMustNotCrash(const std::vector<uint8_t>& data) {
  // An exception of another type leaves this function and fails the test.
  try {
    const std::vector<ClassFile> classes{ReadClassFile(data)};
    WriteImage(Convert(classes, "Sample"));
  } catch (const ClassFileError&) {
  } catch (const ConvertError&) {
  } catch (const ImageError&) {
  }
}

TEST_F(ClassFileReader, EveryTruncationIsAnError) {
  ASSERT_FALSE(bytes_.empty());
  for (size_t n = 0; n < bytes_.size(); ++n) {
    const std::vector<uint8_t> cut(bytes_.begin(), bytes_.begin() + static_cast<long>(n));
    EXPECT_THROW(ReadClassFile(cut), ClassFileError) << n;
  }
  // One spare byte at the end is an error as well: the reader must use up its input exactly.
  std::vector<uint8_t> longer = bytes_;
  longer.push_back(0);
  EXPECT_THROW(ReadClassFile(longer), ClassFileError);
}

TEST_F(ClassFileReader, MutatedFilesEndInAnErrorOrAProgram) {
  ASSERT_FALSE(bytes_.empty());
  // The fixed seed gives the same mutations for the same bytes, so a failing round can be
  // repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> data = bytes_;
    // One to four bytes are overwritten. A write may store the value already there, so a round can
    // leave a valid file, and success is accepted.
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) {
      data[random() % data.size()] = static_cast<uint8_t>(random());
    }
    ConvertMustNotCrash(data);
  }
}

}  // namespace
}  // namespace tools::java
