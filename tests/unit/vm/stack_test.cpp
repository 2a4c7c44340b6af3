// The operand stack's floor, typed pops and storage limits.
#include "vm/stack.h"

#include <gtest/gtest.h>

#include "vm/errors.h"

namespace vm {
namespace {

// Returns the text of the FatalError that f throws, or an empty string when f finishes, so a
// missing error fails the comparison.
std::string ErrorOf(auto&& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.Describe();
  }
  return "";
}

TEST(Stack, PopChecksTheFloorWhileTypedPopsDoNot) {
  CStack s(CStack::kMinGuardWords);
  EXPECT_TRUE(s.IsAtFloor());
  EXPECT_EQ(ErrorOf([&] { s.Pop(); }), "FATAL ERROR: stack underrun");
  s.Push(7);
  EXPECT_EQ(s.Pop(), 7u);
  s.Push(1);
  s.Push(2);
  s.Push(0xFFFFFFFF);
  s.MarkFloor();
  // The floor now lies above three pushed words: the checked Pop refuses them, while PopInt goes
  // beneath it and takes 0xFFFFFFFF, then 2.
  EXPECT_EQ(ErrorOf([&] { s.Pop(); }), "FATAL ERROR: stack underrun");
  EXPECT_EQ(s.PopInt(), -1);
  EXPECT_EQ(s.PopInt(), 2);
  s.Push(0x3F800000);
  s.Push(0x20000000);
  EXPECT_EQ(s.PeekFloat(0), 2.0f);
  EXPECT_EQ(s.PeekFloat(1), 1.0f);
  EXPECT_EQ(s.PopFloat(), 2.0f);
}

TEST(Stack, StorageLimitsAreFatalErrors) {
  CStack s(CStack::kMinGuardWords);
  s.Adjust(CStack::kWords - 1);
  EXPECT_EQ(ErrorOf([&] { s.Push(1); }), "HEAP: out of stack memory");
  EXPECT_EQ(ErrorOf([&] { s.Adjust(1); }), "HEAP: out of stack memory");
  // This way back to word 0 counts on the failed Push and Adjust above having left top at word
  // kWords - 1.
  s.Adjust(-static_cast<ptrdiff_t>(CStack::kWords - 1));
  s.Adjust(-1);  // one below word 0 is where a thread start puts top
  EXPECT_EQ(ErrorOf([&] { s.Adjust(-1); }), "HEAP: stack underrun");
  EXPECT_EQ(ErrorOf([&] { s.PopInt(); }), "HEAP: stack underrun");
}

}  // namespace
}  // namespace vm
