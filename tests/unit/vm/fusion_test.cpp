// Superinstructions must behave exactly as the instructions they stand for, from whatever
// position they are entered.
#include "vm/fusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "asm/assembler.h"
#include "support/code_builder.h"
#include "support/run_capture.h"
#include "vm/image.h"
#include "vm/opcodes.h"
#include "vm/value.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;
using vm::Op;

constexpr uint8_t O(Op op) {
  return static_cast<uint8_t>(op);
}

// The dispatch copy and operands of code followed by a nop.
struct FusedCode {
  std::vector<uint8_t> dispatch;
  std::vector<vm::FusedOperands> operands;
};
FusedCode FuseWithNop(std::vector<uint8_t> code) {
  code.push_back(O(Op::nop));
  vm::Superinstructions found = vm::FindSuperinstructions(code.data(), code.size(), 4);
  return {std::move(found.dispatch), std::move(found.operands)};
}

TEST(Fusion, SequencesGetFusedOpcodesAndOperands) {
  // iload_1 iload_2 iadd | iload 5 sipush 300 if_icmplt -8 | bipush -3 ishl | aload_0 iload_1 nop
  const std::vector<uint8_t> code = {27,   28,   96, 21,   5,   17, 1,  44, 161,
                                     0xFF, 0xF8, 16, 0xFD, 120, 42, 27, 0};
  auto [dispatch, operands, loops] = vm::FindSuperinstructions(code.data(), code.size(), 4);
  ASSERT_EQ(dispatch.size(), code.size() + 4);
  EXPECT_EQ(dispatch[0], static_cast<uint8_t>(vm::Fused::LocalLocal_iadd));
  EXPECT_EQ(operands[0].a, 1);
  EXPECT_EQ(operands[0].b, 2);
  EXPECT_EQ(operands[0].length, 3);
  // Entered at iload_2, the same bytes are a local load and an addition: not fused.
  EXPECT_EQ(dispatch[1], 28);
  EXPECT_EQ(dispatch[3], static_cast<uint8_t>(vm::Fused::LocalConst_if_icmplt));
  EXPECT_EQ(operands[3].constant, 300u);
  EXPECT_EQ(operands[3].target, 0);
  EXPECT_TRUE(operands[3].backward);
  EXPECT_EQ(operands[3].length, 8);
  EXPECT_EQ(dispatch[11], static_cast<uint8_t>(vm::Fused::Const_ishl));
  EXPECT_EQ(operands[11].constant, 0xFFFFFFFDu);  // bipush leaves the 32-bit form
  EXPECT_EQ(dispatch[14], static_cast<uint8_t>(vm::Fused::LocalLocal));
  // A position inside another instruction is decoded from there: 0xF8 is unsupported.
  EXPECT_EQ(dispatch[10], vm::kDispatchUnsupported);
  EXPECT_EQ(dispatch[16], 0);
  EXPECT_EQ(dispatch[code.size()], vm::kDispatchUnsupported);
}

TEST(Fusion, StoresOfResultsAndElementsAreFused) {
  // iload_1 iload_2 isub istore 7 | aload_0 iload_1 bipush 9 bastore | aload_0 iload_1 iload_3
  // iastore
  const std::vector<uint8_t> code = {27, 28, 100, 54, 7, 42, 27, 16, 9, 84, 42, 27, 29, 79};
  auto [dispatch, operands, loops] = vm::FindSuperinstructions(code.data(), code.size(), 4);
  EXPECT_EQ(dispatch[0], static_cast<uint8_t>(vm::Fused::LocalLocal_isub_store));
  EXPECT_EQ(operands[0].c, 7);
  EXPECT_EQ(operands[0].length, 5);
  EXPECT_EQ(dispatch[5], static_cast<uint8_t>(vm::Fused::LocalLocalConst_bastore));
  EXPECT_EQ(operands[5].constant, 9u);
  EXPECT_EQ(operands[5].length, 5);
  EXPECT_EQ(dispatch[10], static_cast<uint8_t>(vm::Fused::LocalLocalLocal_iastore));
  EXPECT_EQ(operands[10].c, 3);
  EXPECT_EQ(operands[10].length, 4);
}

TEST(Fusion, ABranchIntoTheMiddleOfAFusedSequenceRunsTheRest) {
  ImageDef image;
  image.classes = {{0, 0}};
  MethodDef main{.id = 0, .class_id = 0, .locals = 2};
  // local 0 = 5, local 1 = 7; jump straight to `iload_1 iadd` inside `iload_0 iload_1 iadd`
  // with 100 already pushed: prints 107.
  main.code = {187, 0x12, 0x00, 89, 183, 0x10, 0x00,  // printer
               8,   59,   16,   7,  60,               // local 0 = 5, local 1 = 7
               16,  100,  167,  0,  4,                // push 100, goto +4
               26,  27,   96,                         // iload_0 iload_1 iadd (entered at iload_1)
               182, 0x12, 0x02, 177};
  image.methods = {main};
  EXPECT_EQ(testing_support::RunImage(image).out, "107\n");
}

TEST(Fusion, ConstantRunsAreFoldedWithTheWordsTheyLeaveAbove) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // followed by a nop
    uint8_t fused;              // the dispatch opcode at 0, or the plain opcode
    vm::Word constant;
    uint8_t length;
    std::vector<vm::Word> above;  // what the run leaves above its result
  };
  const auto fused = [](vm::Fused f) { return static_cast<uint8_t>(f); };
  const auto spare = [](vm::SpareFused f) { return static_cast<uint8_t>(f); };
  const std::vector<Case> cases = {
      {"a float constant the converter builds",
       {O(Op::iconst_1), O(Op::i2f), O(Op::iconst_4), O(Op::i2f), O(Op::fmul)},
       fused(vm::Fused::Folded),
       vm::EncodeFloat(4.0f),
       5,
       {vm::EncodeFloat(4.0f)}},
      {"a float division by a constant that is not zero",
       {O(Op::bipush), 0xFB, O(Op::i2f), O(Op::iconst_4), O(Op::i2f), O(Op::fdiv)},
       fused(vm::Fused::Folded),
       vm::EncodeFloat(-1.25f),
       6,
       {vm::EncodeFloat(4.0f)}},
      {"a run of one push and conversions leaves nothing above",
       {O(Op::fconst_2), O(Op::fneg), O(Op::fneg)},
       fused(vm::Fused::Folded),
       vm::kFloatTwoCode,
       3,
       {}},
      {"a mask then used by an operation",
       {O(Op::iconst_m1), O(Op::bipush), 12, O(Op::iushr), O(Op::iand)},
       fused(vm::Fused::Const_iand),
       0xFFFFFu,
       5,
       {12}},
      {"products keep 31 bits",
       {O(Op::sipush), 0x7F, 0xFF, O(Op::sipush), 0x7F, 0xFF, O(Op::imul), O(Op::sipush), 0x7F,
        0xFF, O(Op::imul)},
       fused(vm::Fused::Folded),
       vm::IntResult(32767u * 32767u * 32767u),
       11,
       {32767u}},
      {"a division by zero is left to raise when it runs",
       {O(Op::fconst_1), O(Op::fconst_0), O(Op::fdiv)},
       O(Op::fconst_1),
       0,
       0,
       {}},
      {"float operations on two locals",
       {O(Op::fload_1), O(Op::fload_2), O(Op::fmul), O(Op::fstore), 5},
       spare(vm::SpareFused::LocalLocal_fmul_store),
       0,
       5,
       {}},
      {"a float operation with a local, its result stored",
       {O(Op::fload), 3, O(Op::fsub), O(Op::fstore_2)},
       spare(vm::SpareFused::Local_fsub_store),
       0,
       4,
       {}},
      {"a float operation on two locals, its result left",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd)},
       spare(vm::SpareFused::LocalLocal_fadd),
       0,
       3,
       {}},
      {"a float compare and a branch",
       {O(Op::fcmpg), O(Op::ifge), 0, 0},
       spare(vm::SpareFused::FloatCompare_ifge),
       0,
       4,
       {}},
      {"a folded constant, a float compare and a branch",
       {O(Op::iconst_1), O(Op::i2f), O(Op::iconst_4), O(Op::i2f), O(Op::fmul), O(Op::fcmpl),
        O(Op::ifle), 0xFF, 0xFA},
       spare(vm::SpareFused::ConstFloatCompare_ifle),
       vm::EncodeFloat(4.0f),
       9,
       {vm::EncodeFloat(4.0f)}},
      {"a constant times a local",
       {O(Op::fconst_2), O(Op::fload), 9, O(Op::fmul)},
       spare(vm::SpareFused::ConstLocal_fmul),
       vm::kFloatTwoCode,
       4,
       {}},
      {"a counted loop's increment, compare and branch",
       {O(Op::iinc), 1, 2, O(Op::iload_1), O(Op::sipush), 0x01, 0x00, O(Op::if_icmplt), 0xFF, 0xF9},
       spare(vm::SpareFused::IncLocalConst_if_icmplt),
       256,
       10,
       {}},
      {"integer division is never folded",
       {O(Op::bipush), 9, O(Op::iconst_3), O(Op::idiv)},
       O(Op::bipush),
       0,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [dispatch, operands] = FuseWithNop(c.code);
    EXPECT_EQ(dispatch[0], c.fused);
    if (c.length == 0) continue;
    EXPECT_EQ(operands[0].constant, c.constant);
    EXPECT_EQ(operands[0].length, c.length);
    ASSERT_EQ(operands[0].above_count, c.above.size());
    for (size_t i = 0; i < c.above.size(); ++i)
      EXPECT_EQ(operands[0].above[i], c.above[i]);
  }
}

TEST(Fusion, FoldedConstantsRunAsTheirInstructionsFromAnyEntry) {
  ImageDef image;
  image.classes = {{0, 0}};
  // Local 0, then the frame marker: operand words start at local index 2, where an index past
  // the locals reads them, and with them the words a run leaves above its result.
  MethodDef main{.id = 0, .class_id = 0, .locals = 1};
  const std::vector<uint8_t> printer = {O(Op::new_),          0x12, 0x00, O(Op::dup),
                                        O(Op::invokespecial), 0x10, 0x00};
  const std::vector<uint8_t> print = {O(Op::invokevirtual), 0x12, 0x02};
  const std::vector<uint8_t> four = {O(Op::iconst_1), O(Op::i2f), O(Op::iconst_4), O(Op::i2f),
                                     O(Op::fmul)};
  const std::vector<uint8_t> mask = {O(Op::iconst_m1), O(Op::bipush), 20, O(Op::iushr)};
  std::vector<uint8_t> code;
  const auto add = [&](const std::vector<uint8_t>& part) {
    code.insert(code.end(), part.begin(), part.end());
  };
  // Printers at indices 2, 3 and 4.
  add(printer);
  add({O(Op::dup), O(Op::dup)});
  // 4.0 prints 4; then again, and the 4.0 the run left at index 5 prints 4.
  add(four);
  add({O(Op::f2i)});
  add(print);
  add(four);
  add({O(Op::pop), O(Op::iload), 5, O(Op::f2i)});
  add(print);
  // 3.0 pushed, then a jump to the iconst_4 inside the run: 3.0 * 4.0 prints 12.
  add({O(Op::iconst_3), O(Op::i2f), O(Op::goto_), 0, 5});
  add(four);
  add({O(Op::f2i)});
  add(print);
  // Printers at 2, 3 and 4 again; local 0 = 0x7FFF masked by a folded 0xFFF prints 4095, the
  // shift count the run left at index 7 prints 20.
  add(printer);
  add({O(Op::dup), O(Op::dup), O(Op::sipush), 0x7F, 0xFF, O(Op::istore_0), O(Op::iload_0)});
  add(mask);
  add({O(Op::iand), O(Op::dup), O(Op::istore_0)});
  add(print);
  add({O(Op::iload), 7});
  add(print);
  // A compare with a folded constant: 4095 == 0xFFF prints 1.
  add({O(Op::iload_0)});
  add(mask);
  add({O(Op::if_icmpne), 0, 7, O(Op::iconst_1), O(Op::goto_), 0, 4, O(Op::iconst_0)});
  add(print);
  add({O(Op::return_)});
  main.code = code;
  image.methods = {main};
  EXPECT_EQ(testing_support::RunImage(image).out, "4\n4\n12\n4095\n20\n1\n");
}

TEST(Fusion, FloatOperationsOnLocalsLeaveTheirWords) {
  ImageDef image;
  image.classes = {{0, 0}};
  // Locals 0 to 2 and the marker; printers at indices 4 to 6, the operands next at 7 and 8.
  MethodDef main{.id = 0, .class_id = 0, .locals = 3};
  main.code = {O(Op::new_), 0x12, 0x00, O(Op::dup), O(Op::invokespecial), 0x10, 0x00, O(Op::dup),
               O(Op::dup),
               // local 0 = 2.0, local 1 = 3.0, local 2 = 2.0 - 3.0
               O(Op::fconst_2), O(Op::fstore_0), O(Op::iconst_3), O(Op::i2f), O(Op::fstore_1),
               O(Op::fload_0), O(Op::fload_1), O(Op::fsub), O(Op::fstore_2),
               // the second operand stays at index 8: prints 3
               O(Op::iload), 8, O(Op::f2i), O(Op::invokevirtual), 0x12, 0x02,
               // 2.0 * 3.0 prints 6, -1.0 + 3.0 prints 2
               O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::f2i), O(Op::invokevirtual), 0x12,
               0x02, O(Op::fload_2), O(Op::fload_1), O(Op::fadd), O(Op::f2i), O(Op::invokevirtual),
               0x12, 0x02, O(Op::return_)};
  image.methods = {main};
  EXPECT_EQ(testing_support::RunImage(image).out, "3\n6\n2\n");
}

// Pushes the word w (an int word, or a float's encoding) with sipush, a shift and an or.
void PushWord(std::vector<uint8_t>& code, vm::Word w) {
  const uint32_t high = w >> 16, low = w & 0xFFFF;
  code.insert(
      code.end(),
      {O(Op::sipush), static_cast<uint8_t>(high >> 8), static_cast<uint8_t>(high), O(Op::bipush),
       16, O(Op::ishl), O(Op::sipush), static_cast<uint8_t>(low >> 8), static_cast<uint8_t>(low),
       O(Op::bipush), 16, O(Op::ishl), O(Op::bipush), 16, O(Op::iushr), O(Op::ior)});
}

// Appends the instructions of piece, with a nop after each unless fused (nothing fuses across a
// nop, so each then runs on its own).
void AppendPiece(std::vector<uint8_t>& code, const std::vector<uint8_t>& piece, bool fused) {
  for (size_t i = 0; i < piece.size();) {
    const size_t length = vm::kOpTable[piece[i]].length;
    code.insert(code.end(), piece.begin() + i, piece.begin() + i + length);
    if (!fused) code.push_back(O(Op::nop));
    i += length;
  }
}

// The console output of a main method with 7 locals made by program(true), then by
// program(false); class 1, when asked for, has two fields.
std::pair<std::string, std::string> RunFusedAndPlain(
    const std::function<std::vector<uint8_t>(bool fused)>& program, bool with_class = false) {
  ImageDef image;
  image.classes = {{0, 0}};
  if (with_class) image.classes.push_back({0, 2});
  MethodDef main{.id = 0, .class_id = 0, .locals = 7};
  main.code = program(true);
  image.methods = {main};
  std::string fused = testing_support::RunImage(image).out;
  image.methods[0].code = program(false);
  return {std::move(fused), testing_support::RunImage(image).out};
}

// Appends piece (fused or with nops, as AppendPiece) whose last instruction is a branch, aimed
// past an `iconst_1 istore 4` that follows: local 4 then says whether it was taken.
void AppendBranchProbe(std::vector<uint8_t>& code, const std::vector<uint8_t>& piece, bool fused) {
  std::vector<uint8_t> body;
  AppendPiece(body, piece, fused);
  const size_t branch = body.size() - (fused ? 3 : 4);
  body[branch + 1] = 0;
  body[branch + 2] = static_cast<uint8_t>(3 + (fused ? 0 : 1) + 3);
  body.insert(body.end(), {O(Op::iconst_1), O(Op::istore), 4});
  code.insert(code.end(), body.begin(), body.end());
}

// Appends the printing (by the printer in local 5) of the given locals and then of the words at
// indices 8 and 9, the first operand words above an empty stack of a main with 7 locals (kept
// in locals 0 and 1 first: a push would cover them).
void AppendPrints(std::vector<uint8_t>& code, std::initializer_list<uint8_t> locals) {
  code.insert(code.end(), {O(Op::iload), 8, O(Op::istore_0), O(Op::iload), 9, O(Op::istore_1)});
  std::vector<uint8_t> printed(locals);
  printed.insert(printed.end(), {0, 1});
  for (uint8_t index : printed) {
    code.insert(code.end(),
                {O(Op::aload), 5, O(Op::iload), index, O(Op::invokevirtual), 0x12, 0x02});
  }
}

// Runs each chain on locals 0 to 3 set to the given floats, fused and with a nop after every
// instruction (which nothing fuses across), and prints what it stored (locals 4 and 6) or how it
// branched and the two operand words it left above top: both runs must print the same.
TEST(Fusion, FloatChainsRunAsTheirInstructions) {
  struct Chain {
    const char* name;
    std::vector<uint8_t> code;  // leaves its results in locals 4 and 6, or branches
    bool compare;
    uint8_t form = 0;  // the dispatch form it must start with, where that matters
  };
  const auto spare = [](vm::SpareFused f) { return static_cast<uint8_t>(f); };
  const std::vector<Chain> chains = {
      {"a * b + c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::fload_2), O(Op::fadd), O(Op::fstore), 4},
       false},
      {"2 * a * b + c, the constant first",
       {O(Op::fconst_2), O(Op::fload_0), O(Op::fmul), O(Op::fload_1), O(Op::fmul), O(Op::fload_2),
        O(Op::fadd), O(Op::fstore), 4},
       false},
      {"(a - b) * c + 4, the constant folded and last",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fsub), O(Op::fload_2), O(Op::fmul), O(Op::iconst_1),
        O(Op::i2f), O(Op::iconst_4), O(Op::i2f), O(Op::fmul), O(Op::fadd), O(Op::fstore), 4},
       false},
      {"a * b + c compared with 4",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::fload_2), O(Op::fadd), O(Op::iconst_1),
        O(Op::i2f), O(Op::iconst_4), O(Op::i2f), O(Op::fmul), O(Op::fcmpl), O(Op::ifle), 0, 0},
       true},
      {"a + b - c compared with d",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::fload_2), O(Op::fsub), O(Op::fload_3),
        O(Op::fcmpg), O(Op::ifge), 0, 0},
       true},
      {"2 * a compared with b",
       {O(Op::fconst_2), O(Op::fload_0), O(Op::fmul), O(Op::fload_1), O(Op::fcmpl), O(Op::ifne), 0,
        0},
       true},
      // The shapes whose operations are fixed in their handlers, and the same shapes with other
      // operations or another condition, which the general handlers run.
      {"a - b + c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fsub), O(Op::fload_2), O(Op::fadd), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::FixedChain_ladd)},
      {"a + b + c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::fload_2), O(Op::fadd), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::FixedChain_lsub)},
      {"a * b * c, operations not fixed",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::fload_2), O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::Chain_fload)},
      {"(a + b) * c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::fload_2), O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::FixedChain_lneg)},
      {"(a - b) * c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fsub), O(Op::fload_2), O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::FixedChain_land)},
      {"2 * a + b",
       {O(Op::fconst_2), O(Op::fload_0), O(Op::fmul), O(Op::fload_1), O(Op::fadd), O(Op::fstore),
        4},
       false,
       spare(vm::SpareFused::FixedChain_lxor)},
      {"2 * a * b - c, operations not fixed",
       {O(Op::fconst_2), O(Op::fload_0), O(Op::fmul), O(Op::fload_1), O(Op::fmul), O(Op::fload_2),
        O(Op::fsub), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::Chain_fload_1)},
      {"a * b * 4, the constant folded",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::iconst_4), O(Op::i2f), O(Op::fmul),
        O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::FixedChain_lshr)},
      {"(a - b) * 2",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fsub), O(Op::fconst_2), O(Op::fmul), O(Op::fstore),
        4},
       false,
       spare(vm::SpareFused::FixedChain_lushr)},
      {"a + b > 4 breaks out",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::iconst_1), O(Op::i2f), O(Op::iconst_4),
        O(Op::i2f), O(Op::fmul), O(Op::fcmpl), O(Op::ifle), 0, 0},
       true,
       spare(vm::SpareFused::FixedChain_lconst_0)},
      {"a + b compared with 4 by another condition",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::iconst_4), O(Op::i2f), O(Op::fcmpg),
        O(Op::iflt), 0, 0},
       true,
       spare(vm::SpareFused::Chain_fstore_0)},
      {"a + b compared with c",
       {O(Op::fload_0), O(Op::fload_1), O(Op::fadd), O(Op::fload_2), O(Op::fcmpg), O(Op::ifge), 0,
        0},
       true,
       spare(vm::SpareFused::FixedChain_lconst_1)},
      // Two squares stored are one instruction; the second may square the first's result.
      {"a * a and b * b",
       {O(Op::fload_0), O(Op::fload_0), O(Op::fmul), O(Op::fstore), 6, O(Op::fload_1),
        O(Op::fload_1), O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::Squares)},
      {"a * a, then its square",
       {O(Op::fload_0), O(Op::fload_0), O(Op::fmul), O(Op::fstore), 6, O(Op::fload), 6,
        O(Op::fload), 6, O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::Squares)},
      {"a * a into a, then a * a again",
       {O(Op::fload_0), O(Op::fload_0), O(Op::fmul), O(Op::fstore_0), O(Op::fload_0),
        O(Op::fload_0), O(Op::fmul), O(Op::fstore), 4},
       false,
       spare(vm::SpareFused::Squares)},
  };
  const float huge = 0x1p40f, tiny = 0x1p-40f;
  const std::vector<std::array<float, 4>> values = {
      {1.5f, -2.25f, 0.75f, 3.0f},
      {huge, huge, 1.0f, 2.0f},
      {tiny, tiny, 1.0f, 0.0f},
      {tiny, -tiny, -0.0f, -0.0f},
      {1.0f, 1.0f, 0.0f, 2.0f},
      {0x1p64f, 4.0f, -0x1p64f, 1.0f},
      {0x1p-63f, 1.0f, 0x1p-63f, 0.0f},
      {-0.0f, 0.0f, 0.0f, -0.0f},
      {2.0f, 0.0f, 2.0f, 4.0f},
      {-0x1p-32f, 0x1p-31f, 0.0f, 0x1p40f},  // a * b is -2^-63, which the word flushes to -0
  };
  const auto program = [&](bool fused) {
    std::vector<uint8_t> code = {O(Op::new_), 0x12, 0x00,          O(Op::dup), O(Op::invokespecial),
                                 0x10,        0x00, O(Op::astore), 5};
    for (const auto& v : values) {
      for (const Chain& chain : chains) {
        for (int i = 0; i < 4; ++i) {
          PushWord(code, vm::EncodeFloat(v[i]));
          code.insert(code.end(), {O(Op::istore), static_cast<uint8_t>(i)});
        }
        code.insert(code.end(),
                    {O(Op::iconst_0), O(Op::istore), 4, O(Op::iconst_0), O(Op::istore), 6});
        if (chain.compare) {
          AppendBranchProbe(code, chain.code, fused);
        } else {
          AppendPiece(code, chain.code, fused);
        }
        AppendPrints(code, {4, 6});
      }
    }
    code.push_back(O(Op::return_));
    return code;
  };
  // Locals 0 to 6, the marker at 7: the operand words start at index 8.
  const auto [fused, plain] = RunFusedAndPlain(program);
  EXPECT_EQ(fused, plain);
  EXPECT_EQ(std::count(fused.begin(), fused.end(), '\n'), values.size() * chains.size() * 4);

  // The chains are fused where they start, in the form their shape has.
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    const FusedCode found = FuseWithNop(chain.code);
    EXPECT_EQ(found.operands[0].length, chain.code.size());
    if (chain.form != 0) {
      EXPECT_EQ(found.dispatch[0], chain.form);
    }
  }
}

// `x & mask` and a branch on whether it is zero (a bit test) is one instruction: over words at
// the int range's edges it branches as the plain instructions do and leaves the same result and
// mask above the top.
TEST(Fusion, BitTestsBranchAsTheirInstructions) {
  const std::vector<vm::Word> words = {0,           1,           2,           3,
                                       0x7FFFFFFFu, 0x40000000u, 0x3FFFFFFFu, 0xFFFFFFFFu};
  const std::vector<std::vector<uint8_t>> tests = {
      {O(Op::iload_0), O(Op::iconst_1), O(Op::iand), O(Op::ifne), 0, 0},
      {O(Op::iload_0), O(Op::iconst_1), O(Op::iand), O(Op::ifeq), 0, 0},
      {O(Op::iload_0), O(Op::iconst_m1), O(Op::iand), O(Op::ifeq), 0, 0},
      {O(Op::iload), 1, O(Op::sipush), 0x40, 0x00, O(Op::iand), O(Op::ifne), 0, 0},
  };
  const auto program = [&](bool fused) {
    std::vector<uint8_t> code = {O(Op::new_), 0x12, 0x00,          O(Op::dup), O(Op::invokespecial),
                                 0x10,        0x00, O(Op::astore), 5};
    for (const vm::Word w : words) {
      for (const auto& test : tests) {
        PushWord(code, w);
        code.insert(code.end(), {O(Op::dup), O(Op::istore_0), O(Op::istore_1), O(Op::iconst_0),
                                 O(Op::istore), 4});
        AppendBranchProbe(code, test, fused);
        AppendPrints(code, {4});
      }
    }
    code.push_back(O(Op::return_));
    return code;
  };
  const auto [fused, plain] = RunFusedAndPlain(program);
  EXPECT_EQ(fused, plain);
  EXPECT_EQ(std::count(fused.begin(), fused.end(), '\n'), words.size() * tests.size() * 3);
  for (const auto& test : tests) {
    const FusedCode found = FuseWithNop(test);
    EXPECT_EQ(found.operands[0].length, test.size());
    EXPECT_TRUE(found.dispatch[0] == static_cast<uint8_t>(vm::SpareFused::LocalConst_iand_ifeq) ||
                found.dispatch[0] == static_cast<uint8_t>(vm::SpareFused::LocalConst_iand_ifne));
  }
}

// A chain whose local index reaches the operand words it would write runs as its instructions:
// `fload 8` reads the word `fload_0` has just pushed there.
// A float stored by a fused operation and read again by the next one is what its word holds,
// also where the word could not hold the result (saturated or flushed to zero): local 4 gets
// a * b, by one operation or by a chain, and local 5 gets local 4 * c.
TEST(Fusion, AStoredFloatReadsBackAsItsWord) {
  const std::vector<std::vector<uint8_t>> producers = {
      {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::fstore), 4},
      {O(Op::fload_0), O(Op::fload_1), O(Op::fmul), O(Op::fconst_1), O(Op::fmul), O(Op::fstore), 4},
  };
  const std::vector<uint8_t> consumer = {O(Op::fload),  4, O(Op::fload_2), O(Op::fmul),
                                         O(Op::fstore), 5};
  const std::vector<std::array<float, 3>> values = {
      {0x1p40f, 0x1p40f, 0x1p-40f}, {0x1p-40f, 0x1p-40f, 0x1p40f}, {1.5f, -3.0f, 0.5f},
      {0x1p32f, 0x1p32f, 1.0f},     {-0x1p-32f, 0x1p-31f, 4.0f},
  };
  const auto program = [&](bool fused) {
    std::vector<uint8_t> code = {O(Op::new_), 0x12, 0x00,          O(Op::dup), O(Op::invokespecial),
                                 0x10,        0x00, O(Op::astore), 6};
    for (const auto& v : values) {
      for (const auto& producer : producers) {
        for (int i = 0; i < 3; ++i) {
          PushWord(code, vm::EncodeFloat(v[i]));
          code.insert(code.end(), {O(Op::istore), static_cast<uint8_t>(i)});
        }
        AppendPiece(code, producer, fused);
        AppendPiece(code, consumer, fused);
        code.insert(code.end(),
                    {O(Op::aload), 6, O(Op::iload), 5, O(Op::invokevirtual), 0x12, 0x02});
      }
    }
    code.push_back(O(Op::return_));
    return code;
  };
  const auto [fused, plain] = RunFusedAndPlain(program);
  EXPECT_EQ(fused, plain);
  EXPECT_EQ(std::count(fused.begin(), fused.end(), '\n'), values.size() * producers.size());
}

TEST(Fusion, AFloatChainReadingItsOwnOperandWordsRunsPlain) {
  ImageDef image;
  image.classes = {{0, 0}};
  MethodDef main{.id = 0, .class_id = 0, .locals = 7};
  main.code = {O(Op::new_), 0x12, 0x00, O(Op::dup), O(Op::invokespecial), 0x10, 0x00, O(Op::astore),
               5,
               // local 0 = 3.0, local 1 = 1.0
               O(Op::iconst_3), O(Op::i2f), O(Op::fstore_0), O(Op::fconst_1), O(Op::fstore_1),
               // local 4 = local 0 * (the word at 8, local 0 again) + local 1 = 10
               O(Op::fload_0), O(Op::fload), 8, O(Op::fmul), O(Op::fload_1), O(Op::fadd),
               O(Op::fstore), 4, O(Op::aload), 5, O(Op::fload), 4, O(Op::f2i), O(Op::invokevirtual),
               0x12, 0x02, O(Op::return_)};
  image.methods = {main};
  EXPECT_EQ(testing_support::RunImage(image).out, "10\n");
}

// A field of the object in a local, fused, reads as `aload; getfield` does: the field, and for
// null the illegal-reference error.
TEST(Fusion, AFieldOfALocalObjectReadsAsItsInstructions) {
  ImageDef image;
  image.classes = {{0, 0}, {0, 2}};
  // Locals: 0 the printer, 1 an object of class 1 with fields 5 and 7, 2 null; the marker at 3.
  MethodDef main{.id = 0, .class_id = 0, .locals = 3};
  main.code = {
      O(Op::new_), 0x12, 0x00, O(Op::dup), O(Op::invokespecial), 0x10, 0x00, O(Op::astore_0),
      O(Op::new_), 0x01, 0x00, O(Op::astore_1), O(Op::aload_1), O(Op::iconst_5), O(Op::putfield), 0,
      0, O(Op::aload_1), O(Op::bipush), 7, O(Op::putfield), 0, 1,
      // field 1 of local 1 prints 7, field 0 prints 5
      O(Op::aload_0), O(Op::aload_1), O(Op::getfield), 0, 1, O(Op::invokevirtual), 0x12, 0x02,
      O(Op::aload_0), O(Op::aload_1), O(Op::getfield), 0, 0, O(Op::invokevirtual), 0x12, 0x02,
      // a field of null
      O(Op::aload_2), O(Op::getfield), 0, 0, O(Op::return_)};
  image.methods = {main};
  const auto run = testing_support::RunImage(image);
  EXPECT_EQ(run.out.substr(0, 4), "7\n5\n");
  EXPECT_NE(run.out.find("illegal reference"), std::string::npos) << run.out << run.err;
}

// A counted loop whose body is one element store runs as one instruction: it must leave the
// same elements, the same counter and the same words above the top as its instructions run one
// by one (a nop after each piece keeps them apart), stop at the same element with the same error,
// and run plain where a local it reads is one of the operand words.
// Two field reads in a row (`this.w * this.h`) are one instruction; where a reference or a field
// is bad the plain instructions run, so the error and where it strikes are theirs. Locals: 0 the
// printer, 1 an object of class 1 with fields 5 and 7, 2 null; the operand words start at 8.
TEST(Fusion, FieldPairsReadAsTheirInstructions) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> reads = {
      {"two fields of one object",
       {O(Op::aload_1), O(Op::getfield), 0, 1, O(Op::aload_1), O(Op::getfield), 0, 0}},
      {"the same field twice",
       {O(Op::aload_1), O(Op::getfield), 0, 0, O(Op::aload), 1, O(Op::getfield), 0, 0}},
      {"a field of null first",
       {O(Op::aload_2), O(Op::getfield), 0, 0, O(Op::aload_1), O(Op::getfield), 0, 1}},
      {"a field of null second",
       {O(Op::aload_1), O(Op::getfield), 0, 0, O(Op::aload_2), O(Op::getfield), 0, 1}},
      {"a field the object does not have",
       {O(Op::aload_1), O(Op::getfield), 0, 1, O(Op::aload_1), O(Op::getfield), 0, 2}},
      // `aload 8` reads the word the first read left: an int, not a reference
      {"a local reaching the first value",
       {O(Op::aload_1), O(Op::getfield), 0, 1, O(Op::aload), 8, O(Op::getfield), 0, 0}},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    const auto program = [&](bool fused) {
      std::vector<uint8_t> code = {O(Op::new_),
                                   0x12,
                                   0x00,
                                   O(Op::dup),
                                   O(Op::invokespecial),
                                   0x10,
                                   0x00,
                                   O(Op::astore_0),
                                   O(Op::new_),
                                   0x01,
                                   0x00,
                                   O(Op::astore_1),
                                   O(Op::aload_1),
                                   O(Op::iconst_5),
                                   O(Op::putfield),
                                   0,
                                   0,
                                   O(Op::aload_1),
                                   O(Op::bipush),
                                   7,
                                   O(Op::putfield),
                                   0,
                                   1};
      AppendPiece(code, read, fused);
      // The two values, the second on top, printed through local 3.
      code.insert(code.end(), {O(Op::istore_3), O(Op::aload_0), O(Op::swap), O(Op::invokevirtual),
                               0x12, 0x02, O(Op::aload_0), O(Op::iload_3), O(Op::invokevirtual),
                               0x12, 0x02, O(Op::return_)});
      return code;
    };
    const auto [fused, plain] = RunFusedAndPlain(program, true);
    EXPECT_EQ(fused, plain);
    EXPECT_EQ(FuseWithNop(read).dispatch[0], static_cast<uint8_t>(vm::SpareFused::FieldPair));
  }
}

TEST(Fusion, StoreLoopsRunAsTheirInstructions) {
  enum class Step { Increment, AddLocal, AddConst, SubtractLocal, SubtractConst };
  struct Loop {
    const char* name;
    uint8_t type;  // newarray type: 10 int, 8 byte, 5 char
    int32_t length;
    bool value_local;
    Step step;
    int32_t step_by;
    bool bound_local;
    uint8_t bound_index;  // the local holding the bound, when it is a local
    Op compare;
    int32_t start, value, bound;
  };
  // Locals: 0 the printer, 1 the array, 2 k, 3 the value, 4 the step, 5 the bound, 6 to 8 the
  // words found above the top afterwards; the marker at 9, the operand words from 10.
  const std::vector<Loop> loops = {
      {"int, iinc, below a local", 10, 40, false, Step::Increment, 3, true, 5, Op::if_icmplt, 1, 7,
       40},
      {"byte, plus a local, up to a constant", 8, 30, true, Step::AddLocal, 4, false, 0,
       Op::if_icmple, 2, 300, 29},
      {"char, minus a constant, down to zero", 5, 50, false, Step::SubtractConst, 2, false, 0,
       Op::if_icmpge, 49, 65, 0},
      {"int, a local value, plus a constant, until equal", 10, 20, true, Step::AddConst, 5, true, 5,
       Op::if_icmpne, 0, -123456, 20},
      {"byte, minus a local, above a constant", 8, 12, false, Step::SubtractLocal, 1, false, 0,
       Op::if_icmpgt, 11, -1, -1},
      {"int, while equal", 10, 4, false, Step::Increment, 1, false, 0, Op::if_icmpeq, 0, 9, 1},
      {"byte, past the end", 8, 10, false, Step::Increment, 1, true, 5, Op::if_icmple, 0, 1, 10},
      {"char, from below the start", 5, 10, false, Step::Increment, 1, false, 0, Op::if_icmplt, -2,
       1, 5},
      {"int, the bound an operand word", 10, 16, false, Step::AddConst, 1, true, 11, Op::if_icmplt,
       0, 3, 16},
  };
  const auto program = [](const Loop& l, bool fused) {
    testing_support::Code c;
    const auto piece_end = [&] {
      if (!fused) c.op(Op::nop);
    };
    const Op store = l.type == 10 ? Op::iastore : l.type == 8 ? Op::bastore : Op::castore;
    const Op load = l.type == 10 ? Op::iaload : l.type == 8 ? Op::baload : Op::caload;
    c.printer_to_local0();
    c.push_int(l.length).op(Op::newarray).u8(l.type).astore(1);
    c.push_int(l.value).op(Op::istore_3).push_int(l.step_by).op(Op::istore).u8(4);
    c.push_int(l.bound).op(Op::istore).u8(5).push_int(l.start).op(Op::istore_2);
    c.label("loop").op(Op::aload_1).op(Op::iload_2);
    if (l.value_local) {
      c.op(Op::iload_3);
    } else {
      c.push_int(l.value);
    }
    c.op(store);
    piece_end();
    if (l.step == Step::Increment) {
      c.iinc(2, static_cast<int8_t>(l.step_by));
    } else {
      c.op(Op::iload_2);
      if (l.step == Step::AddLocal || l.step == Step::SubtractLocal) {
        c.op(Op::iload).u8(4);
      } else {
        c.push_int(l.step_by);
      }
      c.op(l.step == Step::AddLocal || l.step == Step::AddConst ? Op::iadd : Op::isub);
      c.op(Op::istore_2);
      piece_end();
    }
    c.op(Op::iload_2);
    if (l.bound_local) {
      c.op(Op::iload).u8(l.bound_index);
    } else {
      c.push_int(l.bound);
    }
    c.branch(l.compare, "loop");
    piece_end();
    for (uint8_t i = 0; i < 3; ++i)
      c.op(Op::iload)
          .u8(static_cast<uint8_t>(10 + i))
          .op(Op::istore)
          .u8(static_cast<uint8_t>(6 + i));
    for (uint8_t local : {2, 6, 7, 8})
      c.op(Op::iload).u8(local).print_top(2);
    for (int32_t i = 0; i < l.length; ++i)
      c.op(Op::aload_1).push_int(i).op(load).print_top(2);
    c.op(Op::return_);
    return testing_support::MainOnlyImage(c, 9);
  };
  for (const Loop& l : loops) {
    SCOPED_TRACE(l.name);
    const auto fused = testing_support::RunImage(program(l, true));
    const auto plain = testing_support::RunImage(program(l, false));
    EXPECT_EQ(fused.out, plain.out);
    EXPECT_EQ(fused.err, plain.err);
    EXPECT_EQ(fused.status, plain.status);
    // Each is found when the image is loaded (the one reading an operand word runs plain).
    const auto code = program(l, true).methods[0].code;
    const auto found = vm::FindSuperinstructions(code.data(), code.size(), 4);
    EXPECT_EQ(std::count(found.dispatch.begin(), found.dispatch.end(),
                         static_cast<uint8_t>(vm::SpareFused::StoreLoop)),
              1);
  }
  // The faults: the one past the end and the one from below the start stop with an error.
  const auto past = testing_support::RunImage(program(loops[6], true));
  EXPECT_NE(past.out.find("illegal reference"), std::string::npos) << past.out << past.err;
}

// Java's numbers: a program whose main (locals 0 to 15) starts with local 1 = 0x7FFFFFFF,
// local 2 = 1, local 3 = `nan_or` (a float), local 4 = 1.0, local 5 = 32, local 6 = 33,
// local 7 = 0.5, then runs `body`; `invokestatic hex` prints an int as eight hex digits, and
// `invokestatic hexl` a long (or a double's bits) as its high word's line and its low word's. With
// `plain`, a nop follows every instruction of the body, so that nothing of it is fused.
std::vector<uint8_t> JavaProgram(const std::string& body, bool plain,
                                 const std::string& nan_or = "nan") {
  std::string code;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    const std::string line = body.substr(start, end - start);
    code += "    " + line + "\n";
    if (plain && !line.empty() && line.back() != ':') code += "    nop\n";
    start = end + 1;
  }
  return tools::Assemble(R"(.numbers java
.class Main
.method init class=Main id=9 args=0 locals=0 clinit
    new native 18
    putstatic 0 ref
    return
.method hex class=Main id=12 args=1 locals=2
    bipush 28
    istore_1
next:
    getstatic 0 ref
    iload_0
    iload_1
    iushr
    bipush 15
    iand
    dup
    bipush 10
    if_icmplt digit
    bipush 39
    iadd
digit:
    bipush 48
    iadd
    invokevirtual native 18:6
    iinc 1 -4
    iload_1
    ifge next
    getstatic 0 ref
    bipush 10
    invokevirtual native 18:6
    return
.method hexl class=Main id=13 args=2 locals=2
    lload_0
    bipush 32
    lushr
    l2i
    invokestatic hex
    lload_0
    l2i
    invokestatic hex
    return
.method main class=Main id=0 args=0 locals=16
    ldc_w int 0x7FFFFFFF
    istore_1
    iconst_1
    istore_2
    ldc_w float )" + nan_or +
                         R"(
    fstore_3
    fconst_1
    fstore 4
    bipush 32
    istore 5
    bipush 33
    istore 6
    ldc_w float 0.5
    fstore 7
)" + code + "    return\n");
}

// Whether the dispatch copy of the loaded image holds fused form `device` (its device number)
// at some position, on the number it takes with Java's numbers.
bool HoldsFused(const std::vector<uint8_t>& bytes, uint8_t device) {
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  const uint8_t* const dispatch = image.Data() + image.DispatchDelta();
  return std::find(dispatch, dispatch + image.Size(), vm::JavaFusedNumber(device)) !=
         dispatch + image.Size();
}

template <typename Form>
uint8_t N(Form form) {
  return static_cast<uint8_t>(form);
}

// Where Java's ints and floats differ from the device's words, the fused forms compute as the
// plain instructions do: 32-bit wrap, raw constants, shift counts modulo 32, narrowing element
// stores, and an entry into the middle of a sequence.
TEST(Fusion, JavaNumbersFusedFormsComputeAsTheirInstructions) {
  using vm::Fused;
  using vm::SpareFused;
  struct Case {
    const char* name;
    const char* body;
    const char* out;
    std::vector<uint8_t> forms;  // fused forms the image must hold, by device number
  };
  const std::vector<Case> cases = {
      {"0x7FFFFFFF + 1 wraps to the sign bit",
       "iload_1\niconst_1\niadd\ninvokestatic hex",
       "80000000\n",
       {N(Fused::LocalConst_iadd)}},
      {"stored, and local + local",
       "iload_1\niconst_1\niadd\nistore 8\niload 8\ninvokestatic hex\n"
       "iload_1\niload_1\niadd\ninvokestatic hex",
       "80000000\nfffffffe\n",
       {N(Fused::LocalConst_iadd_store), N(Fused::LocalLocal_iadd)}},
      {"constants of 2^30 and more are the raw words",
       "iload_2\nldc_w int 0x40000000\nior\ninvokestatic hex\n"
       "iload_2\niload_2\niadd\nldc_w int 0x40000000\nimul\ninvokestatic hex\n"
       "iload_2\nsipush -300\niadd\ninvokestatic hex\n"
       "iload_1\nldc_w int 0x7FFFFFFE\nif_icmpgt big\niconst_0\ninvokestatic hex\nbig:",
       "40000001\n80000000\nfffffed5\n",
       {N(Fused::LocalConst_ior), N(Fused::Const_imul), N(Fused::LocalConst_if_icmpgt)}},
      {"shift counts of 32 and 33 are taken modulo 32",
       "iload_2\nbipush 33\nishl\ninvokestatic hex\n"
       "iload_2\niload 5\nishl\ninvokestatic hex\n"
       "iload_1\niload 6\nishr\ninvokestatic hex\n"
       "iload_1\niload_2\niadd\nbipush 33\niushr\ninvokestatic hex\n"
       "iconst_m1\nbipush 32\niushr\ninvokestatic hex",
       "00000002\n00000001\n3fffffff\n40000000\nffffffff\n",
       {N(Fused::LocalConst_ishl), N(Fused::LocalLocal_ishl), N(Fused::LocalLocal_ishr),
        N(Fused::Const_iushr), N(Fused::Folded)}},
      {"byte, char and short store loops keep the low bits; bytes and shorts read back signed",
       "bipush 8\nnewarray byte\nastore 8\nsipush 511\nistore 9\niconst_0\nistore 10\n"
       "bytes:\naload 8\niload 10\niload 9\nbastore\niinc 10 1\niload 10\nbipush 8\n"
       "if_icmplt bytes\n"
       "aload 8\niconst_3\nbaload\ninvokestatic hex\naload 8\niload_2\nbaload\ninvokestatic hex\n"
       "aload 8\niload_2\nsipush 300\nbastore\naload 8\niload_2\nbaload\ninvokestatic hex\n"
       "bipush 8\nnewarray char\nastore 8\nldc_w int 0x12345\nistore 9\niconst_0\nistore 10\n"
       "chars:\naload 8\niload 10\niload 9\ncastore\niinc 10 1\niload 10\nbipush 8\n"
       "if_icmplt chars\naload 8\niconst_5\ncaload\ninvokestatic hex\n"
       "bipush 8\nnewarray short\nastore 8\nldc_w int 0x18000\nistore 9\niconst_0\nistore 10\n"
       "shorts:\naload 8\niload 10\niload 9\nsastore\niinc 10 1\niload 10\nbipush 8\n"
       "if_icmplt shorts\naload 8\niconst_5\nsaload\ninvokestatic hex",
       "ffffffff\nffffffff\n0000002c\n00002345\nffff8000\n",
       {N(SpareFused::StoreLoop), N(Fused::LocalLocal_baload), N(Fused::LocalLocalConst_bastore)}},
      {"a jump into the middle of a fused sequence runs the rest",
       "iconst_0\nistore 9\niload_1\ninside:\niconst_1\niadd\nistore 8\niload 8\n"
       "invokestatic hex\niinc 9 1\niload 9\niconst_2\nif_icmpge done\n"
       "ldc_w int 0x7FFFFFFE\ngoto inside\ndone:",
       "80000000\n7fffffff\n",
       {N(Fused::LocalConst_iadd_store)}},
      {"float forms on the numbers they take with Java's numbers",
       "fconst_0\nfstore 8\niconst_0\nistore 9\nbipush 10\nistore 11\n"
       "sum:\nfload 8\nfload 7\nfadd\nfstore 8\niinc 9 1\niload 9\nbipush 10\nif_icmplt sum\n"
       "sum2:\nfload 8\nfload 7\nfsub\nfstore 8\niinc 9 -1\niload 9\niload 11\nif_icmpge sum2\n"
       "fload 8\ninvokestatic hex\n"
       "fload 8\nf2i\ni2f\nfload 7\nfadd\ninvokestatic hex\n"
       "fload 8\nf2i\ni2f\nfload 7\nfsub\nfstore 10\nfload 10\ninvokestatic hex\n"
       "fload 4\nfload 7\nfsub\ninvokestatic hex",
       "40900000\n40900000\n40600000\n3f000000\n",
       {N(SpareFused::LocalLocal_fadd_store), N(SpareFused::IncLocalConst_if_icmplt),
        N(SpareFused::IncLocalLocal_if_icmpge), N(SpareFused::LocalLocal_fsub_store),
        N(SpareFused::Local_fadd), N(SpareFused::Local_fsub_store),
        N(SpareFused::LocalLocal_fsub)}},
      {"a float chain subtracts a NaN as fsub does, keeping its sign",
       "fload 4\nfload_3\nfsub\nfload 7\nfadd\nfstore 8\nfload 8\ninvokestatic hex",
       "7fc00000\n",
       {N(SpareFused::Chain_fload)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fused = JavaProgram(c.body, false);
    const auto run = testing_support::RunBytes(fused);
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(testing_support::RunBytes(JavaProgram(c.body, true)).out, c.out);
    for (const uint8_t form : c.forms)
      EXPECT_TRUE(HoldsFused(fused, form)) << static_cast<int>(form);
  }
}

// Whether the loaded image holds long or double form `form` at some position.
bool HoldsWide(const std::vector<uint8_t>& bytes, vm::WideFused form) {
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  const uint8_t* const dispatch = image.Data() + image.DispatchDelta();
  for (size_t pos = 0; pos < image.Size(); ++pos) {
    if (dispatch[pos] == vm::JavaWideNumber(form) && image.Fused()[pos].wide == form) return true;
  }
  return false;
}

// The long and double forms compute as their plain instructions: 64-bit wrap, shift counts
// modulo 64, -0.0 and NaN, elements of arrays in locals and statics, a branch into the middle
// of a sequence; and where an element is out of range the error is the plain instruction's.
TEST(Fusion, JavaNumbersLongAndDoubleFormsComputeAsTheirInstructions) {
  using vm::WideFused;
  using vm::WideShape;
  const auto form = [](WideShape shape, vm::Op op) {
    int index = 0;
    for (const vm::Op o : {vm::Op::ladd, vm::Op::lsub, vm::Op::lmul, vm::Op::land, vm::Op::lor,
                           vm::Op::lxor, vm::Op::dadd, vm::Op::dsub, vm::Op::dmul, vm::Op::ddiv}) {
      if (o == op) break;
      ++index;
    }
    return vm::WideForm(shape, index);
  };
  struct Case {
    const char* name;
    const char* body;
    const char* out;
    std::vector<WideFused> forms;  // forms the image must hold
  };
  const std::vector<Case> cases = {
      {"long operations wrap at 64 bits",
       "ldc2_w long 0x7FFFFFFFFFFFFFFF\nlstore 8\n"
       "lload 8\nlconst_1\nladd\nlstore 10\nlload 10\ninvokestatic hexl\n"
       "lload 8\nlload 8\nlmul\ninvokestatic hexl\n"
       "lload 8\nlload 10\nlxor\nlstore 12\nlload 12\ninvokestatic hexl\n"
       "lload 8\nldc2_w long 0x100000001B3\nlmul\ninvokestatic hexl\n"
       "lload 10\nlload 8\nlsub\nlconst_1\nlsub\nlstore 12\nlload 12\ninvokestatic hexl",
       "80000000\n00000000\n00000000\n00000001\nffffffff\nffffffff\n"
       "7ffffeff\nfffffe4d\n00000000\n00000000\n",
       {form(WideShape::LocalConstStore, vm::Op::ladd), form(WideShape::LocalLocal, vm::Op::lmul),
        form(WideShape::LocalLocalStore, vm::Op::lxor), form(WideShape::Const, vm::Op::lmul),
        form(WideShape::LocalLocal, vm::Op::lsub), form(WideShape::Const, vm::Op::lsub)}},
      {"shift counts are taken modulo 64",
       "ldc2_w long 0x7FFFFFFFFFFFFFFF\nlstore 8\nldc2_w long 0x8000000000000000\nlstore 10\n"
       "bipush 65\nistore 14\n"
       "lload 8\niload 14\nlshl\ninvokestatic hexl\n"
       "lload 10\niload 14\nlshr\ninvokestatic hexl\n"
       "lload 10\niload 14\nlushr\ninvokestatic hexl\n"
       "lload 10\niload 5\nlushr\ninvokestatic hexl",
       "ffffffff\nfffffffe\nc0000000\n00000000\n40000000\n00000000\n00000000\n80000000\n",
       {WideFused::LocalLocal_lshl, WideFused::LocalLocal_lshr, WideFused::LocalLocal_lushr}},
      {"-0.0, infinities and NaN come out as the plain operations give them",
       "dconst_0\ndneg\ndstore 8\n"
       "dload 8\ndconst_0\ndadd\ndstore 10\ndload 10\ninvokestatic hexl\n"
       "dload 8\ndload 8\ndadd\ninvokestatic hexl\n"
       "dload 10\ndconst_0\ndmul\ndload 8\ndmul\ninvokestatic hexl\n"
       "dconst_1\ndload 8\nddiv\ninvokestatic hexl\n"
       "ldc2_w double nan\ndstore 12\n"
       "dload 12\ndconst_1\ndsub\ndstore 10\n"
       "dload 10\ndload 10\ndcmpl\ninvokestatic hex\ndload 10\ndload 10\ndcmpg\n"
       "invokestatic hex\n"
       "dload 8\ndload 12\ndmul\ndload 8\ndsub\ndstore 10\ndload 10\ndload 10\ndcmpg\n"
       "invokestatic hex",
       "00000000\n00000000\n80000000\n00000000\n80000000\n00000000\nfff00000\n00000000\n"
       "ffffffff\n00000001\n00000001\n",
       {form(WideShape::LocalConstStore, vm::Op::dadd), form(WideShape::LocalLocal, vm::Op::dadd),
        form(WideShape::Const, vm::Op::dmul), form(WideShape::Local, vm::Op::dmul),
        form(WideShape::Local, vm::Op::ddiv), form(WideShape::LocalConstStore, vm::Op::dsub),
        form(WideShape::LocalStore, vm::Op::dsub)}},
      {"elements of long and double arrays in locals and statics",
       "iconst_4\nnewarray long\ndup\nputstatic 1 ref\nastore 13\niconst_2\nistore 14\n"
       "ldc2_w long 0x100000003\nlstore 8\n"
       "getstatic 1 ref\niload 14\ndup2\nlaload\nlload 8\nlload 8\nlmul\nladd\nlastore\n"
       "getstatic 1 ref\niload 14\ndup2\nlaload\nlload 8\nlsub\nlastore\n"
       "aload 13\niload 14\nlaload\ninvokestatic hexl\n"
       "getstatic 1 ref\niload 14\nlaload\ninvokestatic hexl",
       "00000005\n00000006\n00000005\n00000006\n",
       {WideFused::StaticElementDup, form(WideShape::ElementStore, vm::Op::ladd),
        form(WideShape::ElementStore, vm::Op::lsub), WideFused::LocalElement,
        WideFused::StaticElement}},
      {"a branch into the middle of a sequence runs the rest",
       "lconst_1\nlstore 8\niconst_0\nistore 14\nlload 8\nlload 8\n"
       "inside:\nladd\nlstore 10\nlload 10\ninvokestatic hexl\n"
       "iinc 14 1\niload 14\niconst_2\nif_icmpge done\n"
       "ldc2_w long 0x100000000\nldc2_w long 7\ngoto inside\ndone:",
       "00000000\n00000002\n00000001\n00000007\n",
       {form(WideShape::LocalLocalStore, vm::Op::ladd), form(WideShape::Store, vm::Op::ladd)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fused = JavaProgram(c.body, false);
    const auto run = testing_support::RunBytes(fused);
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(testing_support::RunBytes(JavaProgram(c.body, true)).out, c.out);
    for (const WideFused f : c.forms)
      EXPECT_TRUE(HoldsWide(fused, f)) << static_cast<int>(f);
  }
  // An element out of range: the error is the plain instruction's, with nothing printed after.
  const char* const faults[] = {
      "iconst_4\nnewarray double\nastore 13\niconst_4\nistore 14\naload 13\niload 14\n"
      "daload\ninvokestatic hexl",
      "iconst_4\nnewarray double\nputstatic 1 ref\niconst_m1\nistore 14\n"
      "getstatic 1 ref\niload 14\ndup2\ndaload\ninvokestatic hexl",
      "iconst_4\nnewarray double\nputstatic 1 ref\nbipush 9\nistore 14\ndconst_1\ndstore 8\n"
      "getstatic 1 ref\niload 14\ndconst_1\ndload 8\ndload 8\ndmul\ndadd\ndastore\n"
      "iconst_1\ninvokestatic hex",
  };
  for (const char* body : faults) {
    SCOPED_TRACE(body);
    const auto fused = testing_support::RunBytes(JavaProgram(body, false));
    const auto plain = testing_support::RunBytes(JavaProgram(body, true));
    EXPECT_EQ(fused.out, plain.out);
    EXPECT_EQ(fused.status, plain.status);
    EXPECT_EQ(fused.err, plain.err);
    EXPECT_NE(fused.err.find("illegal reference"), std::string::npos) << fused.out << fused.err;
  }
}

// fcmpl and fcmpg give -1 and 1 for NaN: each fused compare and branch (after two locals, after
// a constant, at the end of a float chain) branches as the plain compare and branch would.
TEST(Fusion, JavaNumbersFloatComparesBranchOnNaNAsTheirInstructions) {
  const char* const conditions[] = {"ifeq", "ifne", "iflt", "ifge", "ifgt", "ifle"};
  const auto holds = [](int cond, int r) {
    const bool table[] = {r == 0, r != 0, r<0, r >= 0, r> 0, r <= 0};
    return table[cond];
  };
  struct Shape {
    const char* operands;
    int ordered;  // the compare's result when local 3 is 0.5
    uint8_t form;
  };
  const Shape shapes[] = {
      {"fload_3\nfload 4", -1, N(vm::SpareFused::FloatCompare_ifne)},
      {"fload_3\nfneg\nfconst_1", -1, N(vm::SpareFused::ConstFloatCompare_ifne)},
      {"fload_3\nfload 4\nfadd\nfconst_1", 1, N(vm::SpareFused::Chain_fstore_0)},
      {"fload 4\nfload_3\nfmul\nfload 7\nfadd\nfload 4", 0, N(vm::SpareFused::Chain_aload_1)},
  };
  for (const bool nan : {true, false}) {
    std::string body, expected;
    int n = 0;
    for (const Shape& shape : shapes) {
      for (const char* compare : {"fcmpl", "fcmpg"}) {
        for (int cond = 0; cond < 6; ++cond, ++n) {
          const std::string taken = "taken" + std::to_string(n);
          const std::string done = "done" + std::to_string(n);
          body += std::string(shape.operands) + "\n" + compare + "\n" + conditions[cond] + " " +
                  taken + "\niconst_0\ngoto " + done + "\n" + taken + ":\niconst_1\n" + done +
                  ":\ninvokestatic hex\n";
          const int r = nan ? (compare[4] == 'l' ? -1 : 1) : shape.ordered;
          expected += holds(cond, r) ? "00000001\n" : "00000000\n";
        }
      }
    }
    SCOPED_TRACE(nan ? "NaN" : "ordered");
    const auto fused = JavaProgram(body, false, nan ? "nan" : "0.5");
    EXPECT_EQ(testing_support::RunBytes(fused).out, expected);
    EXPECT_EQ(testing_support::RunBytes(JavaProgram(body, true, nan ? "nan" : "0.5")).out,
              expected);
    for (const Shape& shape : shapes)
      EXPECT_TRUE(HoldsFused(fused, shape.form)) << shape.operands;
  }
}

// The dispatch copy of a Java-model image holds its fused forms only on numbers that none of
// its instructions dispatch on, also where the device would use a long instruction's number (a
// fixed float chain, two squares, a constant compared for equality).
TEST(Fusion, JavaNumbersFusedFormsTakeNumbersNoInstructionHolds) {
  const std::string body =
      "fload 4\nfload 7\nfmul\nfload 7\nfadd\nfstore 8\n"  // a fixed chain on the device
      "fload 4\nfload 4\nfmul\nfstore 8\nfload 7\nfload 7\nfmul\nfstore 9\n"  // two squares
      "fload 8\nf2i\ni2f\nfconst_1\nfcmpl\nifeq skip\nskip:";
  const auto bytes = JavaProgram(body, false);
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  const uint8_t* const dispatch = image.Data() + image.DispatchDelta();
  for (size_t pos = 0; pos < image.Size(); ++pos) {
    const uint8_t d = dispatch[pos];
    if (image.Fused()[pos].length == 0) continue;
    EXPECT_TRUE(d >= vm::kDispatchedOpcodes ||
                vm::kJavaOpTable[d].kind == vm::OperandKind::Unsupported ||
                vm::JavaDispatchFormOf(d) != d)
        << "position " << pos << " holds " << static_cast<int>(d);
  }
  EXPECT_EQ(testing_support::RunBytes(bytes).out, "");
}

}  // namespace
