// Every opcode that the instruction set leaves out ends the run with a box naming it and no
// console line; the opcode table marks exactly these as unsupported. Images with Java's numbers
// have every long and double instruction, and neither jsr nor ret.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "asm/assembler.h"
#include "support/run_capture.h"
#include "vm/opcodes.h"

namespace {

std::set<int> UnsupportedOpcodes() {
  std::set<int> ops = {22,  24,  49,  57,  71,  72,  73,  74,  82,  86,  93,  99,  103,
                       107, 111, 115, 119, 135, 137, 138, 140, 141, 142, 143, 144, 151,
                       152, 171, 173, 175, 186, 191, 193, 194, 195, 196, 197};
  for (int op = 200; op < 256; ++op)
    ops.insert(op);
  return ops;
}

std::set<int> JavaUnsupportedOpcodes() {
  std::set<int> ops = {168, 169, 171, 186, 191, 193, 194, 195, 196, 197};
  for (int op = 200; op < 256; ++op)
    ops.insert(op);
  return ops;
}

TEST(UnsupportedOpcodes, TheJavaTableMarksExactlyThese) {
  const std::set<int> expected = JavaUnsupportedOpcodes();
  for (int op = 0; op < 256; ++op) {
    EXPECT_EQ(vm::kJavaOpTable[op].kind == vm::OperandKind::Unsupported, expected.count(op) == 1)
        << "opcode " << op;
  }
}

TEST(UnsupportedOpcodes, EachEndsAJavaRunWithItsNumber) {
  for (const int op : JavaUnsupportedOpcodes()) {
    const auto image = tools::Assemble(
        ".numbers java\n.class Main\n.method main class=Main id=0 args=0 locals=0\n iconst_1\n"
        " iconst_2\n.bytes " +
        std::to_string(op) + "\n return\n");
    const testing_support::RunOutput run = testing_support::RunBytes(image);
    EXPECT_EQ(run.out, "") << "opcode " << op;
    // jsr and ret cannot be typed when the image loads, so it does not.
    const bool untyped = op == 168 || op == 169;
    EXPECT_EQ(run.err, untyped ? std::string("[Zorvik] IMAGE: not a valid program image\n")
                               : "[Zorvik] VM: unsupported opcode " + std::to_string(op) + "\n");
    EXPECT_EQ(run.status, 1) << "opcode " << op;
  }
}

TEST(UnsupportedOpcodes, TheTableMarksExactlyThese) {
  const std::set<int> expected = UnsupportedOpcodes();
  for (int op = 0; op < 256; ++op) {
    EXPECT_EQ(vm::kOpTable[op].kind == vm::OperandKind::Unsupported, expected.count(op) == 1)
        << "opcode " << op;
  }
}

TEST(UnsupportedOpcodes, EachEndsTheRunWithItsNumber) {
  for (const int op : UnsupportedOpcodes()) {
    // The opcode follows two pushes, so one that reads operands would still find some.
    const auto image = tools::Assemble(
        ".class Main\n.method main class=Main id=0 args=0 locals=0\n iconst_1\n iconst_2\n"
        ".bytes " +
        std::to_string(op) + "\n return\n");
    const testing_support::RunOutput run = testing_support::RunBytes(image);
    EXPECT_EQ(run.out, "") << "opcode " << op;
    EXPECT_EQ(run.err, "[Zorvik] VM: unsupported opcode " + std::to_string(op) + "\n");
    EXPECT_EQ(run.status, 1) << "opcode " << op;
  }
}

}  // namespace
