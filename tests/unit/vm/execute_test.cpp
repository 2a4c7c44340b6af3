// Whole-image runs built in memory: the smallest image, calls and returns, the frame marker,
// and the errors that leave Start and RunMain.
#include <gtest/gtest.h>

#include "support/run_capture.h"

namespace {

using testing_support::RunBytes;
using testing_support::RunImage;
using tools::ImageDef;
using tools::MethodDef;

// new PrintStream; dup; Object.<init>: leaves one receiver on the stack.
const std::vector<uint8_t> kNewPrinter = {187, 0x12, 0x00, 89, 183, 0x10, 0x00};
// invokevirtual 18:2, print an int with a line end.
const std::vector<uint8_t> kPrintInt = {182, 0x12, 0x02};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Execute, SmallestImageRunsAndEnds) {
  const std::vector<uint8_t> image = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x11,
                                      0x00, 0x13, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x02, 0x00, 0x68, 0x69, 0x00, 0x08, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0xB1};
  const auto run = RunBytes(image);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(Execute, RecursiveCallsReturnResults) {
  ImageDef image;
  image.classes = {{0, 0}};
  MethodDef main{.id = 0, .class_id = 0, .flags = 0, .args = 0, .locals = 0};
  main.code = Concat({kNewPrinter, {16, 20, 184, 0, 1}, kPrintInt, {177}});
  MethodDef fib{.id = 1, .class_id = 0, .flags = 0, .args = 1, .locals = 1};
  fib.code = {26, 5, 162, 0, 5, 26, 172, 26, 4, 100, 184, 0, 1, 26, 5, 100, 184, 0, 1, 96, 172};
  image.methods = {main, fib};
  const auto run = RunImage(image);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "6765\n");
  EXPECT_EQ(run.err, "[ZvPrint] 6765\n");
}

TEST(Execute, ClassInitialisersRunInIndexOrderBeforeMain) {
  ImageDef image;
  image.classes = {{0, 0}};
  MethodDef main{.id = 0, .class_id = 0};
  main.code = Concat({kNewPrinter, {178, 0, 0}, kPrintInt, {177}});
  // Each initialiser sets static 0 := static 0 * 10 + k.
  auto init = [](uint8_t k) {
    MethodDef m{.id = k, .class_id = 0, .flags = 1};
    m.code = {178, 0, 0, 16, 10, 104, 16, k, 96, 179, 0, 0, 177};
    return m;
  };
  image.methods = {main, init(7), main, init(3)};
  image.main_method = 2;
  EXPECT_EQ(RunImage(image).out, "73\n");
}

TEST(Execute, OverwrittenFrameMarkerIsReportedAndRunGoesOn) {
  ImageDef image;
  image.classes = {{0, 0}};
  MethodDef main{.id = 0, .class_id = 0, .locals = 1};
  // Store into local 1, the word of the outermost frame's marker.
  main.code = {4, 60, 177};
  image.methods = {main};
  const auto run = RunImage(image);
  EXPECT_EQ(run.out, "stack corrupted\n");
  EXPECT_EQ(run.status, 0);
}

TEST(Execute, FatalErrorsEndTheRunWithABox) {
  struct Case {
    std::vector<uint8_t> code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{4, 3, 108, 177}, "Zorvik error: VM: division by zero\n", "[Zorvik] VM: division by zero\n"},
      {{4, 3, 112, 177}, "", "[Zorvik] FATAL ERROR: VM division by zero\n"},
      {{193, 0, 0}, "", "[Zorvik] VM: unsupported opcode 193\n"},
      {{0xFA}, "", "[Zorvik] VM: unsupported opcode 250\n"},
      {{87, 177}, "", "[Zorvik] FATAL ERROR: stack underrun\n"},
      // getfield of null: the console keeps the table's text, the message says what was reached.
      {{1, 180, 0, 0, 177},
       "Zorvik error: VM: illegal reference\n",
       "[Zorvik] VM: illegal reference: null reference reaching field 0\n"},
      {{183, 0x10, 0x01},
       "Zorvik error: NATIVE: unknown method\n",
       "[Zorvik] NATIVE: unknown method\n"},
      {{4, 188, 6, 177}, "Zorvik error: ARRAY: illegal type\n", "[Zorvik] ARRAY: illegal type\n"},
      // A branch out of the image and running off its end.
      {{167, 0x7F, 0x00},
       "Zorvik error: IMAGE: not a valid program image\n",
       "[Zorvik] IMAGE: not a valid program image\n"},
      {{0}, "", "[Zorvik] VM: unsupported opcode 255\n"},
      // Pushing forever runs out of stack memory instead of writing past it.
      {{4, 167, 0xFF, 0xFF},
       "Zorvik error: HEAP: out of stack memory\n",
       "[Zorvik] HEAP: out of stack memory\n"},
  };
  for (const Case& c : cases) {
    ImageDef image;
    image.classes = {{0, 0}};
    MethodDef main{.id = 0, .class_id = 0};
    main.code = c.code;
    image.methods = {main};
    const auto run = RunImage(image);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.out, c.out) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
