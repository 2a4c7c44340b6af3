// The disassembler: its text assembles back to the same bytes, for every program under
// tests/programs, for images with unusual code, and for any bytes at all.
#include "asm/disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "support/program_files.h"
#include "vm/image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Disassembles and assembles again; the bytes must come back unchanged.
std::string RoundTrip(const Bytes& image) {
  const std::string text = tools::Disassemble(image);
  Bytes again;
  try {
    again = tools::Assemble(text);
  } catch (const tools::AsmError& e) {
    ADD_FAILURE() << "the disassembly does not assemble: " << e.what() << "\n" << text;
    return text;
  }
  EXPECT_EQ(again, image) << text;
  return text;
}

bool IsRaw(const std::string& text) {
  return text.find(".raw-image") != std::string::npos;
}

TEST(Disassembler, RoundTripsEveryProgram) {
  const auto files = testing_support::ProgramFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string source = testing_support::ReadFile(testing_support::ProgramsDir() / file);
    const std::string text = RoundTrip(tools::Assemble(source));
    // Only hand-made layouts come back raw; everything else keeps its structure.
    const bool hand_made = source.find(".raw-image") != std::string::npos ||
                           source.find(".patch") != std::string::npos;
    if (!hand_made) {
      EXPECT_FALSE(IsRaw(text)) << text;
    }
  }
}

TEST(Disassembler, PrintsStructureLabelsAndNames) {
  const std::string text = RoundTrip(tools::Assemble(R"(
      .magic 1 2 3 4 5
      .reserved 2
      .class A fields=2
      .class B super=A
      .string hello "Hello,\n \"world\"\x01"
      .group tag=7
      .subgroup
      .entry 0x0101 run
      .method main class=A id=0 args=0 locals=1
      top:
          ldc hello
          invokevirtual native 18:1
          new B
          newarray byte
          tableswitch 1 out next out
      next:
          invokestatic run
          goto top
      out:
          return
      .method run class=B id=3 args=1 locals=1 clinit spare=4
          aload_0
          .bytes 0xC8 0xC9
          return
  )"));
  for (const char* expected :
       {".magic 0x01 0x02 0x03 0x04 0x05", ".main m0", ".reserved 2", ".class c0 super=c0 fields=2",
        ".class c1 super=c0 fields=0", ".string s0 \"Hello,\\n \\\"world\\\"\\x01\"",
        ".group tag=0x0007", ".entry 0x0101 m1", ".method m0 class=c0 id=0 args=0 locals=1",
        "L0:", "ldc s0", "invokevirtual native 18:1", "new c1", "newarray byte", "tableswitch 1 L",
        "invokestatic m1", "goto L0", ".method m1 class=c1 id=3 args=1 locals=1 clinit spare=4",
        ".bytes 0xC8 0xC9"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// The converter's mark comes back as `.origin java`; the loader reads it as the image's origin,
// and any other header bytes as a device image's. Other bytes after the mark come back raw.
TEST(Disassembler, KeepsTheImageOrigin) {
  const std::string body = ".class A\n.method main class=A id=0 args=0 locals=0\n    return\n";
  const Bytes java = tools::Assemble(".origin java\n" + body);
  ASSERT_GE(java.size(), 5u);
  EXPECT_EQ(Bytes(java.begin(), java.begin() + 5), Bytes({'Z', 'V', 'J', 0, 1}));
  const std::string text = RoundTrip(java);
  EXPECT_NE(text.find(".origin java\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(".magic"), std::string::npos) << text;

  Bytes other = java;
  other[4] = 7;
  EXPECT_TRUE(IsRaw(RoundTrip(other)));

  const struct {
    Bytes image;
    vm::ImageOrigin origin;
  } cases[] = {
      {java, vm::ImageOrigin::kJava},
      {other, vm::ImageOrigin::kJava},
      {tools::Assemble(body), vm::ImageOrigin::kDevice},
      {tools::Assemble(".origin device\n.magic 'Z' 'V' 'I' 0 1\n" + body),
       vm::ImageOrigin::kDevice},
  };
  for (const auto& c : cases) {
    vm::CImage image;
    image.Load(c.image.data(), c.image.size());
    EXPECT_EQ(image.Origin(), c.origin);
  }
}

// An image with Java's numbers comes back with its model, its operand forms and its Java
// section in full, and assembles to the same bytes.
TEST(Disassembler, KeepsJavaNumbers) {
  const std::string text = RoundTrip(tools::Assemble(R"(
      .numbers java
      .class A fields=3 refs=0+2
      .method main class=A id=0 args=0 locals=3
          ldc2_w double 1.5
          dstore_1
          aconst_null
          getfield 0 wide
          putstatic 2 long
          ldc_w int -1
          new native 18
          swap
          invokevirtual native 18:2
          return
  )"));
  EXPECT_FALSE(IsRaw(text)) << text;
  for (const char* expected :
       {".numbers java\n", ".number-words 0x00000000 0x3FF80000 0xFFFFFFFF\n", ".statics 4 refs=\n",
        ".native 18:2 args=2 refs=0 result=none", ".class c0 super=c0 fields=3 refs=0+2\n",
        "result=none refs=\n", "    ldc2_w 0 ; 0x3FF8000000000000\n", "    dstore_1\n",
        "    getfield 0 wide\n", "    putstatic 2 wide\n", "    ldc_w 32770 ; 0xFFFFFFFF\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// Native references are named after them from the native table; the comment changes nothing
// that assembles.
TEST(Disassembler, NamesNativeReferences) {
  const struct {
    const char* code;
    const char* line;
  } cases[] = {
      {"invokevirtual native 18:1", "invokevirtual native 18:1 ; ZvPrintStream.println(text)\n"},
      {"invokespecial native 16:0", "invokespecial native 16:0 ; Object.<init>()\n"},
      {"invokevirtual native 23:4",
       "invokevirtual native 23:4 ; ZvISL.drawText(x, y, text, red, green, blue)\n"},
      {"invokevirtual native 21:12", "invokevirtual native 21:12 ; ZvVector: no method 12\n"},
      {"invokevirtual native 30:1", "invokevirtual native 30:1\n"},
      {"new native 25", "new native 25 ; ZvSurface\n"},
      {"new native 19", "new native 19\n"},
  };
  for (const auto& c : cases) {
    const std::string text = RoundTrip(tools::Assemble(
        std::string(".method m class=0 id=0 args=0 locals=0\n") + c.code + "\nreturn\n"));
    EXPECT_NE(text.find(std::string("    ") + c.line), std::string::npos) << c.line << "\n" << text;
  }
}

TEST(Disassembler, CodeThatIsNotWholeInstructions) {
  const char* bodies[] = {
      // Ends in zero operands that the alignment padding could also explain.
      "bipush 0\n",
      "sipush 0\nnop\nnop\n",
      // An instruction cut short by the end of the code.
      ".bytes 0x11 0x01\n",
      // A tableswitch with non-zero padding, and one whose table runs past the code.
      ".bytes 0xAA 1 0 0 0 0 0 0 0x10 0 0 0 0 0 0 0 0\nreturn\n",
      ".bytes 0xAA 0 0 0 0 0 0 0 0x10 0 0 0 0 0 0 0 9\nreturn\n",
      // Branches into the middle of an instruction, outside the code and past its end.
      "goto 1\ngoto -100\ngoto 300\n",
      // A tableswitch whose offsets do not fit 16 bits.
      "tableswitch 0 0x10000 -1\n",
      // Operands out of the ranges that names cover.
      "ldc -1\nldc_w 500\ninvokestatic 0x7F00\ninvokevirtual 0x9000\nnew 0x0101\nnew 0x0500\n"
      "checkcast 0xFF00\n",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const std::string text =
        RoundTrip(tools::Assemble(std::string(".method m class=0 id=0 args=0 locals=0\n") + body +
                                  ".method n class=0 "
                                  "id=0 args=0 locals=0\n"
                                  "return\n"));
    EXPECT_FALSE(IsRaw(text)) << text;
  }
}

TEST(Disassembler, HandMadeLayoutsComeBackRaw) {
  const Bytes raw = {0x00, 0x01, 0x02};
  EXPECT_TRUE(IsRaw(RoundTrip(raw)));
  EXPECT_TRUE(IsRaw(RoundTrip({})));
  const Bytes patched =
      tools::Assemble(".method m class=0 id=0 args=0 locals=0\nreturn\n.patch 12 0xFF 0xFF\n");
  EXPECT_TRUE(IsRaw(RoundTrip(patched)));
}

// Any bytes at all: never a crash or a read outside the buffer (the sanitizer build watches),
// always text that assembles back to the same bytes.
TEST(Disassembler, AnyBytes) {
  std::mt19937 random(12345);
  const Bytes valid = tools::Assemble(R"(
      .class A fields=1
      .string s "text"
      .group
      .subgroup
      .entry 1 m
      .method m class=A id=0 args=0 locals=2
          iconst_1
          tableswitch 0 d a
      a:  ldc s
          pop
      d:  return
  )");
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes;
    if (round % 2 == 0) {
      bytes.resize(random() % 64);
      for (auto& b : bytes)
        b = uint8_t(random());
    } else {
      bytes = valid;
      for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) {
        bytes[random() % bytes.size()] = uint8_t(random());
      }
      if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    }
    const std::string text = tools::Disassemble(bytes);
    ASSERT_EQ(tools::Assemble(text), bytes) << text;
  }
}

}  // namespace
