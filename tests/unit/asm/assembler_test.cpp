// The assembler: the bytes it lays out for each kind of operand, and its errors.
#include "asm/assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_reader.h"
#include "vm/java_section.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The code of the first method of an image with one class, assembled from `body`.
Bytes CodeOf(const std::string& body) {
  // The fixed prefix gives the bodies names to refer to: class C, string s and method m are each
  // number 0, so "ldc s" becomes 0x12 0x00. The code comes last in the image, so the slice from 32
  // to the end is the body and nothing else. A longer string or a second method in the prefix
  // would move the code and make that offset wrong.
  const Bytes image = tools::Assemble(
      ".class C\n.string s \"x\"\n.method m class=C id=0 args=0 "
      "locals=2\n" +
      body);
  // Header, one class, an empty interface table, one string ("x"), padding: the method table is
  // at 24 and the code at 32.
  return Bytes(image.begin() + 32, image.end());
}

// Comparing whole images pins every address at once. The header takes 15 bytes and the class
// record 2, which puts the interface table at 17 and, after its two-byte count, the string table
// at 19. That table holds a two-byte offset counted from its own start (19 + 2 = 21), then the
// text and its zero byte, ending exactly at 24, so no padding is needed. Header and table numbers
// are stored low byte first, unlike the operands in code.
TEST(Assembler, LaysOutTheSmallestImageByteForByte) {
  const Bytes expected = {
      0x00, 0x00, 0x00, 0x00, 0x00,                    // not read
      0x01,                                            // one method
      0x00, 0x00,                                      // main method 0
      0x11, 0x00,                                      // interface table at 17
      0x13, 0x00,                                      // string table at 19
      0x18, 0x00,                                      // method table at 24
      0x00,                                            // no reserved words
      0x00, 0x00,                                      // class 0: superclass 0, no fields
      0x00, 0x00,                                      // no interface groups
      0x02, 0x00, 0x68, 0x69, 0x00,                    // string 0, "hi", at 21
      0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // method 0: code at 24 + 8
      0xB1,                                            // return
  };
  EXPECT_EQ(tools::Assemble(R"(
      .class Main super=Main fields=0
      .string hi "hi"
      .method main class=Main id=0 args=0 locals=0
          return
  )"),
            expected);
}

// Each directive gets a value that differs from its default, so a byte written to the wrong place
// shows. ".main second" stands before the method it names, so the name has to be resolved after
// the whole source is read.
TEST(Assembler, HeaderDirectives) {
  const Bytes image = tools::Assemble(R"(
      .magic 0x5A 'V' 2 3 4
      .reserved 7
      .main second
      .class A
      .class B super=A fields=3
      .method first class=B id=1 args=1 locals=2 clinit spare=9
          return
      .method second class=A id=2 args=0 locals=0 flags=0x81
          return
  )");
  // Five bytes from .magic, the method count 2, then the main method's index 1 as two bytes, low
  // byte first.
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), (Bytes{0x5A, 'V', 2, 3, 4, 2, 1, 0}));
  EXPECT_EQ(image[14], 7);
  // Two bytes a class, superclass then field count. A names neither and gets 0 0; B has superclass
  // 0, which is A, and 3 fields.
  EXPECT_EQ(Bytes(image.begin() + 15, image.begin() + 19), (Bytes{0, 0, 0, 3}));
  // Only the low byte of the method table's address is read; the high byte at 13 is 0 in an image
  // this small.
  const size_t methods = image[12];
  // A method record is 8 bytes. The first two, the code offset, are skipped; the rest are id,
  // class, flags, args, locals and spare. The word clinit sets flag bit 0, the bit
  // CVM::ClassInitializers looks for.
  EXPECT_EQ(Bytes(image.begin() + methods + 2, image.begin() + methods + 8),
            (Bytes{1, 1, 1, 1, 2, 9}));
  // The second record starts 8 bytes on, so its fields start at 8 + 2 = 10. Its differing id 2 and
  // class 0 show which of those two bytes comes first, and flags= stores the number as given.
  EXPECT_EQ(Bytes(image.begin() + methods + 10, image.begin() + methods + 16),
            (Bytes{2, 0, 0x81, 0, 0, 0}));
}

// Operands in code are stored high byte first, and negative ones in two's complement: bipush -5
// gives 0xFB, sipush -2 gives 0xFF 0xFE. A native reference is its class byte, then its method
// byte, so 18:2 becomes 0x12 0x02.
TEST(Assembler, OperandsOfEveryKind) {
  struct Case {
    const char* source;
    Bytes code;
  };
  // Some rows hold an edge case. "ldc_w 300" shows that a bare number is not checked against the
  // strings declared, as the prefix has just one. The last byte of invokeinterface is 0 unless a
  // third operand gives it. The quoted ';' must be read as a character, while the later one starts
  // a comment.
  const Case cases[] = {
      {"nop", {0x00}},
      {"bipush -5", {0x10, 0xFB}},
      {"sipush -2", {0x11, 0xFF, 0xFE}},
      {"sipush 0x1234", {0x11, 0x12, 0x34}},
      {"ldc s", {0x12, 0x00}},
      {"ldc_w 300", {0x13, 0x01, 0x2C}},
      {"iload 5", {0x15, 0x05}},
      {"iinc 1 -1", {0x84, 0x01, 0xFF}},
      {"getstatic 65534", {0xB2, 0xFF, 0xFE}},
      {"putfield 2", {0xB5, 0x00, 0x02}},
      {"invokestatic m", {0xB8, 0x00, 0x00}},
      {"invokevirtual native 18:2", {0xB6, 0x12, 0x02}},
      {"invokespecial 0x1000", {0xB7, 0x10, 0x00}},
      {"invokeinterface 0x0101 2", {0xB9, 0x01, 0x01, 0x02, 0x00}},
      {"invokeinterface 5 1 7", {0xB9, 0x00, 0x05, 0x01, 0x07}},
      {"new C", {0xBB, 0x00, 0x00}},
      {"new native 18", {0xBB, 0x12, 0x00}},
      {"anewarray 0x0305", {0xBD, 0x03, 0x05}},
      {"newarray int", {0xBC, 0x0A}},
      {"newarray 6", {0xBC, 0x06}},
      {"ret 1", {0xA9, 0x01}},
      {"athrow", {0xBF}},
      {".bytes 0xC8, 255 0", {0xC8, 0xFF, 0x00}},
      {"bipush ';'  ; a character", {0x10, ';'}},
  };
  // Every case is assembled in an image of its own, so no offset or label carries over; the source
  // text is printed to tell which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf(std::string(c.source) + "\n"), c.code) << c.source;
  }
}

// A displacement is the target's offset minus that of the branch opcode, not of the instruction
// after it. Here goto stands at 1 and top at 0, giving -1 (0xFFFF); ifeq stands at 4 and end at 8,
// giving 4.
TEST(Assembler, BranchesCountFromTheirOwnOpcode) {
  EXPECT_EQ(CodeOf("top: nop\n goto top\n ifeq end\n nop\nend: return\n"),
            (Bytes{0x00, 0xA7, 0xFF, 0xFF, 0x99, 0x00, 0x04, 0x00, 0xB1}));
  // A number in place of a label is the displacement itself, not a target: the jsr at offset 3
  // keeps -3 as 0xFFFD.
  EXPECT_EQ(CodeOf("goto 0\njsr -3\n"), (Bytes{0xA7, 0x00, 0x00, 0xA8, 0xFF, 0xFD}));
}

// Jump distances count from the tableswitch opcode and include the padding. In the first case the
// opcode, 4 padding bytes and four words (default, low, high, one key) take 1 + 4 + 16 = 21 bytes,
// so a is 21 on and d, one nop later, 22. Both cases place the default word at offset 5 of the
// code.
TEST(Assembler, TableswitchPaddingFollowsThePosition) {
  // At offset 0 the padding is 4 bytes; at offset 1 it is 3.
  EXPECT_EQ(CodeOf("tableswitch 5 d a\na: nop\nd: return\n"),
            (Bytes{0xAA, 0,   0, 0,    0,           // padding
                   0,    0,   0, 0x16,              // default: 22 bytes on
                   0,    0,   0, 5,    0, 0, 0, 5,  // low 5, high 5
                   0,    0,   0, 0x15,              // key 5: 21 bytes on
                   0x00, 0xB1}));
  // A switch without keys: high is low plus the number of keys minus one, here -1 + 0 - 1 = -2.
  // The default is 1 + 3 + 12 = 16 bytes from the opcode.
  const Bytes shifted = CodeOf("nop\ntableswitch -1 d\nd: return\n");
  EXPECT_EQ(shifted, (Bytes{0x00, 0xAA, 0, 0, 0,                             // 3 padding bytes
                            0, 0, 0, 0x10,                                   // default
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,  // low -1, high -2
                            0xB1}));
}

TEST(Assembler, RawImagesAndPatches) {
  // A raw image gets no header or tables; its .bytes lines are simply joined in order.
  EXPECT_EQ(tools::Assemble(".raw-image\n.bytes 1 2 3\n.bytes 0xFF\n"), (Bytes{1, 2, 3, 0xFF}));
  // One method, no classes or strings: the method table is at 20 and the code (return) at 28.
  const Bytes patched = tools::Assemble(
      ".method m class=0 id=0 args=0 locals=0\nreturn\n"
      ".patch 12 0xFF 0x7F\n.patch 29 1 2\n");
  // The assembled image is 29 bytes, the last being the return at 28. A patch may start right at
  // the end and then lengthens the image: two bytes at 29 make 31.
  EXPECT_EQ(patched.size(), 31u);
  // Bytes 12 and 13 held the method table's address. Patches go over the finished image, so the
  // new value stays and nothing else is laid out again: the return is still at 28.
  EXPECT_EQ(patched[12], 0xFF);
  EXPECT_EQ(patched[13], 0x7F);
  EXPECT_EQ(patched[28], 0xB1);
  EXPECT_EQ(patched[30], 2);
}

// Lines count from 1 and blank ones count too, as the "nowhere" case shows. An error that can only
// be found later, such as a label that never appears, must still name the line that used it.
TEST(Assembler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  // Number limits are tried just past the edge where possible: 256 for a byte operand, 4294967296
  // (2^32) for an int, 16384 (2^14) for a static word number in the Java model. Local numbers take
  // -128 to 255 but bipush only -128 to 127, hence separate messages. The .patch case reports 20
  // bytes, the size of an image with no classes, strings or methods.
  const Case cases[] = {
      {"return", 1, "instruction outside a method"},
      {".method m class=0 id=0 args=0 locals=0\n  frobnicate", 2,
       "unknown instruction 'frobnicate'"},
      {".method m class=0 id=0 args=0 locals=0\n\n goto nowhere", 3, "unknown label 'nowhere'"},
      {".method m class=0 id=0 args=0 locals=0\na:\na: return", 3, "label a defined twice"},
      {".method m class=0 id=0 args=0 locals=0\n bipush 200", 2,
       "constant 200 does not fit in 8 bits (-128 to 127)"},
      {".method m class=0 id=0 args=0 locals=0\n iload 256", 2,
       "operand 256 does not fit in 8 bits (-128 to 255)"},
      {".method m class=0 id=0 args=0 locals=0\n bipush", 2, "bipush takes one operand"},
      {".method m class=0 id=0 args=0 locals=0\n return 1", 2, "return takes no operands"},
      {".method m class=0 id=0 args=0 locals=0\n sipush x", 2,
       "constant must be a number, not 'x'"},
      {".method m class=0 id=0 args=0 locals=0\n ldc nothing", 2, "unknown string 'nothing'"},
      {".method m class=0 id=0 args=0 locals=0\n invokestatic nobody", 2,
       "unknown method 'nobody'"},
      {".method m class=0 id=0 args=0 locals=0\n new Nobody", 2, "unknown class 'Nobody'"},
      {".method m class=0 id=0 args=0 locals=0\n newarray 300", 2, "type code 300 does not fit"},
      {".method m class=0 id=0 args=0 locals=0\n invokevirtual native 18", 2,
       "expected CLASS:METHOD after native, not '18'"},
      {".method m class=0 id=0 args=0 locals=0\nback: nop\n tableswitch 0 back", 3,
       "tableswitch jumps only forwards, not back to back"},
      {".method m class=0 id=0 args=0 locals=0\n tableswitch 0", 2,
       "tableswitch takes LOW DEFAULT"},
      {".method m class=0 id=0 args=0 locals=0\n invokeinterface 1", 2,
       "invokeinterface takes KEY"},
      {".method m class=0 id=0 args=0\n", 1, "missing locals="},
      {".method m class=0 id=0 args=0 locals=0 colour=red\n", 1, "unexpected 'colour=red'"},
      {".method m class=0 id=0 args=0 locals=0\n.method m class=0 id=0 args=0 locals=0\n", 2,
       "method m defined twice"},
      {".class 9lives\n", 1, "'9lives' is not a valid class name"},
      {".string s \"unterminated\n", 1, "text without closing quote"},
      {".string s \"bad \\q\"\n", 1, "unknown escape \\q"},
      {".string s\n", 1, ".string needs a text in double quotes"},
      {".magic 1 2 3\n", 1, ".magic takes 5 operands"},
      {".magic 'Z' 'V' 'J' 0 1\n", 1, "the bytes 'Z' 'V' 'J' mark an image built from Java"},
      {".origin java\n.magic 1 2 3 4 5\n", 2, ".origin java sets the header's first bytes"},
      {".magic 1 2 3 4 5\n.origin java\n", 2, ".origin java sets the header's first bytes"},
      {".origin jvm\n", 1, ".origin is java or device"},
      {".main a\n.main b\n", 2, ".main given twice"},
      {".entry 1 m\n", 1, ".entry before any .subgroup"},
      {".subgroup\n", 1, ".subgroup before any .group"},
      {".frobnicate\n", 1, "unknown directive .frobnicate"},
      {".class A\n.raw-image\n", 2, ".raw-image must come before everything else"},
      {".raw-image\n.class A\n", 2, "a raw image holds only .bytes lines, not .class"},
      {".bytes 1\n", 1, ".bytes outside a method"},
      {".patch 99 1\n", 1, ".patch at 99 is beyond the end of the image (20 bytes)"},
      {"x: return\n", 1, "label outside a method"},
      {".method m class=0 id=0 args=0 locals=0\nx: .method n class=0 id=0 args=0 locals=0\n", 2,
       "a label marks code, not .method"},
      {".class A super=B\n", 1, "unknown class 'B'"},
      {".group\n.subgroup\n.entry 0x1801 run\n", 3, "unknown method 'run'"},
      {".numbers java\n.magic 1 2 3 4 5\n", 2, ".numbers java sets the header's first bytes"},
      {".origin java\n.numbers java\n", 2, "already makes an image built from Java"},
      {".numbers jvm\n", 1, ".numbers is java or device"},
      {".statics 3\n", 1, ".statics is for an image with Java's numbers"},
      {".class A refs=1\n", 1, "refs= is for an image with Java's numbers"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0\n ldc_w int 4294967296", 3,
       "'4294967296' is not an int"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0\n ldc_w long 1", 3,
       "ldc_w takes a string, or int or float and a number"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0\n ldc2_w double x", 3,
       "'x' is not a double"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0\n getfield 1 byte", 3,
       "'byte' is not int, float, ref, long or double"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0\n getstatic 16384", 3,
       "word number 16384 does not fit in 14 bits"},
      {".numbers java\n.method m class=0 id=0 args=1 locals=1 refs=1\n return", 2,
       "refs: '1' is not a word number below 1"},
      {".numbers java\n.method m class=0 id=0 args=0 locals=0 result=short\n return", 2,
       "result is none, int, float, ref, long or double"},
  };
  for (const Case& c : cases) {
    try {
      tools::Assemble(c.source);
      // ADD_FAILURE does not leave the test, so the remaining rows still run after a source that
      // assembled without an error.
      ADD_FAILURE() << "no error for: " << c.source;
    } catch (const tools::AsmError& e) {
      EXPECT_EQ(e.line(), c.line) << c.source;
      // The expected text need only occur somewhere in the message, so a row may give just the
      // part that matters.
      EXPECT_NE(e.message().find(c.message), std::string::npos)
          << c.source << "\n  gave: " << e.message();
    }
  }
}

TEST(Assembler, TooManyClassesOrMethods) {
  std::string classes;
  // Sixteen classes are allowed; with one declaration a line, the seventeenth is the first too
  // many and its line is the one reported.
  for (int i = 0; i < 17; ++i)
    classes += ".class C" + std::to_string(i) + "\n";
  try {
    tools::Assemble(classes);
    ADD_FAILURE();
  } catch (const tools::AsmError& e) {
    EXPECT_EQ(e.line(), 17);
    EXPECT_EQ(e.message(), "more than 16 classes");
  }
  std::string methods;
  for (int i = 0; i < 256; ++i) {
    methods += ".method m" + std::to_string(i) + " class=0 id=0 args=0 locals=0\n";
  }
  try {
    tools::Assemble(methods);
    ADD_FAILURE();
  } catch (const tools::AsmError& e) {
    EXPECT_EQ(e.line(), 256);
  }
}

}  // namespace

namespace {

// The Java section of an image with Java's numbers, as the assembler wrote it.
vm::JavaSection SectionOf(const std::string& source) {
  // The section is read back through the image reader rather than taken from the assembler, so
  // these tests cover the written bytes and depend on both sides agreeing.
  const auto read = tools::ReadImage(tools::Assemble(".numbers java\n" + source));
  if (!read || !read->image.java) {
    ADD_FAILURE() << "no Java section for:\n" << source;
    return {};
  }
  return *read->image.java;
}

// Gives the positions of the set bits in rising order. The list's count is its length in bits, not
// how many are set, so the tests check it separately: 6 static words with only word 1 a reference
// gives count 6 and {1}.
std::vector<uint32_t> Set(const vm::BitList& bits) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < bits.count; ++i) {
    if (bits.Test(i)) out.push_back(i);
  }
  return out;
}

// Where the author says nothing, the section says what the code does: the static words it names
// and their kinds, the field words named as references, each method's return and the arguments
// it loads as references, and each native it calls by its row; constants go into the number
// table once each, in the order of first use.
TEST(Assembler, JavaSectionFromWhatTheCodeDoes) {
  const vm::JavaSection section = SectionOf(R"(
      .class A fields=3
      .class B super=A fields=1
      .method main class=A id=0 args=0 locals=1
          ldc2_w long 0x100000002
          putstatic 4 long
          aconst_null
          putstatic 1 ref
          ldc_w int 7
          ldc_w int 7
          ldc2_w double 1.0
          return
      .method f class=A id=1 args=3 locals=3
          aload_0
          getfield 2 ref
          aload 2
          areturn
      .method g class=A id=2 args=2 locals=2
          new native 18
          iload_1
          invokevirtual native 18:2
          lconst_0
          lreturn
  )");
  // Two-word constants are stored low word first: 0x100000002 gives 2, 1 and the double 1.0 gives
  // 0, 0x3FF00000. The second "ldc_w int 7" adds nothing.
  EXPECT_EQ(section.numbers, (std::vector<uint32_t>{2, 1, 7, 0, 0x3FF00000}));
  // The highest static named is word 4, but a long fills words 4 and 5, so the table must cover 6
  // words.
  EXPECT_EQ(section.static_references.count, 6u);
  EXPECT_EQ(Set(section.static_references), (std::vector<uint32_t>{1}));
  ASSERT_EQ(section.field_references.size(), 2u);
  EXPECT_EQ(section.field_references[0].count, 3u);
  EXPECT_EQ(Set(section.field_references[0]), (std::vector<uint32_t>{2}));
  // Word 2 lies within A's three field words and beyond B's single one, so the getfield leaves B's
  // list empty.
  EXPECT_EQ(section.field_references[1].count, 1u);
  EXPECT_EQ(Set(section.field_references[1]), (std::vector<uint32_t>{}));
  ASSERT_EQ(section.methods.size(), 3u);
  EXPECT_EQ(section.methods[0].result, vm::ResultKind::kNone);
  EXPECT_EQ(section.methods[1].result, vm::ResultKind::kReference);
  // Method f loads arguments 0 and 2 with aload; argument 1 is not loaded, so it stays unmarked
  // though the list covers all three.
  EXPECT_EQ(Set(section.methods[1].references), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(section.methods[1].references.count, 3u);
  EXPECT_EQ(section.methods[2].result, vm::ResultKind::kWide);
  // Natives are keyed by class times 256 plus method: 18:2 is 0x1202. The check ends the test when
  // the entry is absent, since at() would throw.
  ASSERT_EQ(section.natives.count(0x1202), 1u);
  // The two words are the object and the int pushed before the call; only the object, word 0, is a
  // reference.
  EXPECT_EQ(section.natives.at(0x1202).references.count, 2u);
  EXPECT_EQ(Set(section.natives.at(0x1202).references), (std::vector<uint32_t>{0}));
  EXPECT_EQ(section.natives.at(0x1202).result, vm::ResultKind::kNone);
}

TEST(Assembler, JavaSectionAsTheDirectivesSay) {
  const vm::JavaSection section = SectionOf(R"(
      .number-words 0xDEADBEEF 5
      .statics 9 refs=0+8
      .native 20:3 args=2 refs=0 result=ref
      .class A fields=4 refs=1+3
      .method main class=A id=0 args=0 locals=0
          ldc_w int 5
          return
      .method h class=A id=1 args=2 locals=2 result=double refs=
          aload_0
          pop
          dconst_0
          dreturn
  )");
  // The code's constant 5 is found among the given words.
  EXPECT_EQ(section.numbers, (std::vector<uint32_t>{0xDEADBEEF, 5}));
  // The code uses no statics here, so the count and the marks come from the directive alone. Word
  // 8 is the last of the 9.
  EXPECT_EQ(section.static_references.count, 9u);
  EXPECT_EQ(Set(section.static_references), (std::vector<uint32_t>{0, 8}));
  // The native 20:3 (0x1403) is described although no instruction calls it.
  ASSERT_EQ(section.natives.count(0x1403), 1u);
  EXPECT_EQ(Set(section.natives.at(0x1403).references), (std::vector<uint32_t>{0}));
  EXPECT_EQ(section.natives.at(0x1403).result, vm::ResultKind::kReference);
  EXPECT_EQ(Set(section.field_references[0]), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(section.methods[1].result, vm::ResultKind::kWide);
  // An empty refs= is a statement, not an omission: it overrules the aload_0 that would otherwise
  // mark argument 0.
  EXPECT_EQ(Set(section.methods[1].references), (std::vector<uint32_t>{}));
}

// The Java model's forms: lengths from its own table, field kinds in the operand's top bits,
// number constants with bit 15.
TEST(Assembler, JavaModelOperands) {
  // The operand's top two bits give the kind, 0x80 for wide and 0x40 for ref, which leaves 14 bits
  // for the word number; 16383 (0x3FFF) is the largest. The float 1.5 takes number word 0, marked
  // with bit 15 because ldc_w also loads strings. The long starts at word 1, and ldc2_w stores
  // that index without the mark.
  const Bytes image = tools::Assemble(R"(
      .numbers java
      .class C
      .method m class=C id=0 args=0 locals=4
          lload 2
          dstore 1
          getfield 5 wide
          putstatic 3 ref
          getstatic 16383
          ldc_w float 1.5
          ldc2_w long 1
  )");
  ASSERT_GE(image.size(), 5u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 5), Bytes({'Z', 'V', 'J', 0, 2}));
  // Header, one class, an empty interface table and string table: the code starts at 28.
  ASSERT_GE(image.size(), 28u + 19u);
  // Two instructions of 2 bytes and five of 3 make 19. Unlike CodeOf, the slice stops there, so
  // whatever follows the code is not compared.
  const Bytes code(image.begin() + 28, image.begin() + 28 + 19);
  EXPECT_EQ(code, Bytes({22, 2, 57, 1, 180, 0x80, 5, 179, 0x40, 3, 178, 0x3F, 0xFF, 19, 0x80, 0, 20,
                         0, 1}));
}

}  // namespace
