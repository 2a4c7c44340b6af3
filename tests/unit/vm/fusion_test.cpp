// Superinstructions must behave exactly as the instructions they stand for, from whatever
// position they are entered.
#include "vm/fusion.h"

#include <gtest/gtest.h>

#include "support/run_capture.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

TEST(Fusion, SequencesGetFusedOpcodesAndOperands) {
  // iload_1 iload_2 iadd | iload 5 sipush 300 if_icmplt -8 | bipush -3 ishl | aload_0 iload_1 nop
  const std::vector<uint8_t> code = {27,   28,   96, 21,   5,   17, 1,  44, 161,
                                     0xFF, 0xF8, 16, 0xFD, 120, 42, 27, 0};
  std::vector<uint8_t> dispatch;
  std::vector<vm::FusedOperands> operands;
  vm::FindSuperinstructions(code.data(), code.size(), 4, dispatch, operands);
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

}  // namespace
