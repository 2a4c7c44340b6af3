// Labels, branch relocation and tableswitch layout in converted code.
#include "java/code_buffer.h"

#include <gtest/gtest.h>

namespace tools::java {
namespace {

using vm::Op;

// Reads two bytes high byte first. The result is unsigned, so a backward offset must be cast to
// int16_t before it is compared.
uint16_t At16(const std::vector<uint8_t>& c, size_t at) {
  return static_cast<uint16_t>(c[at] << 8 | c[at + 1]);
}

TEST(CodeBuffer, BranchesCountFromTheirOwnOpcodeInBothDirections) {
  CodeBuffer code;
  const auto top = code.NewLabel(), end = code.NewLabel();
  code.Bind(top);
  code.Emit(Op::nop);
  code.EmitBranch(Op::ifeq, end);   // at 1
  code.EmitBranch(Op::goto_, top);  // at 4
  code.Bind(end);
  code.Emit(Op::return_);  // at 7
  const auto bytes = code.Finish();
  // The operand at 2 belongs to the ifeq at 1: the label at 7 minus 1 gives 6. The goto at 4 goes
  // back to 0, hence -4.
  EXPECT_EQ(At16(bytes, 2), 6);
  EXPECT_EQ(static_cast<int16_t>(At16(bytes, 5)), -4);
}

TEST(CodeBuffer, TableSwitchPaddingDependsOnItsPosition) {
  // Padding is 4 - (offset % 4): 4 at offset 0, 3 at offset 1, 1 at offset 3.
  for (size_t before : {0u, 1u, 2u, 3u, 4u}) {
    CodeBuffer code;
    const auto a = code.NewLabel(), b = code.NewLabel();
    for (size_t i = 0; i < before; ++i)
      code.Emit(Op::nop);
    code.EmitTableSwitch(a, 7, {b});
    code.Bind(a);
    code.Emit(Op::return_);
    code.Bind(b);
    code.Emit(Op::return_);
    const auto bytes = code.Finish();
    // The table starts after the opcode and its padding: at 5 for 0 to 3 nops, at 9 for 4.
    const size_t table = before + 1 + (4 - before % 4);
    SCOPED_TRACE(before);
    // Sixteen bytes of table are default, low, high and one target, four bytes each; the two
    // returns follow. At16 reads the low half of each word, hence the extra 2 in the offsets
    // below.
    EXPECT_EQ(bytes.size(), table + 16 + 2);
    EXPECT_EQ(At16(bytes, table + 2), table + 16 - before);       // default
    EXPECT_EQ(At16(bytes, table + 6), 7);                         // low
    EXPECT_EQ(At16(bytes, table + 10), 7);                        // high
    EXPECT_EQ(At16(bytes, table + 14), table + 16 + 1 - before);  // case 7
  }
}

TEST(CodeBuffer, BackwardSwitchTargetsGoThroughOneTrampoline) {
  CodeBuffer code;
  const auto loop = code.NewLabel(), out = code.NewLabel();
  code.Bind(loop);
  code.Emit(Op::iconst_0);
  code.EmitTableSwitch(out, 0, {loop, loop});  // at 1; padding 3; table at 5
  code.Bind(out);
  code.Emit(Op::return_);  // at 25
  const auto bytes = code.Finish();
  ASSERT_EQ(bytes.size(), 29u);  // one goto appended at 26
  EXPECT_EQ(bytes[26], static_cast<uint8_t>(Op::goto_));
  EXPECT_EQ(static_cast<int16_t>(At16(bytes, 27)), -26);
  EXPECT_EQ(At16(bytes, 5 + 14), 25);  // case 0 -> trampoline at 26, from 1
  EXPECT_EQ(At16(bytes, 5 + 18), 25);  // case 1 shares it
}

TEST(CodeBuffer, OutOfRangeOffsetsAreErrors) {
  CodeBuffer code;
  const auto far = code.NewLabel();
  // The distance is unknown until the label is bound, so the error is expected from Finish: 3 +
  // 40000 is beyond the 32767 a signed 16-bit offset holds.
  code.EmitBranch(Op::goto_, far);
  for (int i = 0; i < 40000; ++i)
    code.Emit(Op::nop);
  code.Bind(far);
  EXPECT_THROW(code.Finish(), CodeError);
  CodeBuffer table;
  // A negative low key is refused by the emit call itself, before Finish.
  EXPECT_THROW(table.EmitTableSwitch(table.NewLabel(), -1, {table.NewLabel()}), CodeError);
}

}  // namespace
}  // namespace tools::java
