// Heap layout, handle order, sizes, resizing and the collector's reach.
#include "heap/heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vm/errors.h"
#include "vm/stack.h"

namespace heap {
namespace {

using vm::HeapReference;

uint32_t Word0(CHeap& heap, uint32_t h) {
  uint32_t w;
  std::memcpy(&w, heap.GetPayload(h), 4);
  return w;
}

void SetWord(CHeap& heap, uint32_t h, size_t i, uint32_t w) {
  std::memcpy(heap.GetPayload(h) + 4 * i, &w, 4);
}

std::string ErrorOf(auto&& f) {
  try {
    f();
  } catch (const vm::FatalError& e) {
    return e.Describe();
  }
  return "";
}

TEST(Heap, FreshHeapHandsOutHandlesInOrderFromTheTop) {
  CHeap heap;
  EXPECT_EQ(heap.FreePayloadSize(), 65512u);
  const uint32_t a = heap.Allocate(HoldsReferences::No, 4);
  const uint32_t b = heap.Allocate(HoldsReferences::No, 4);
  const uint32_t c = heap.Allocate(HoldsReferences::No, 4);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(c, 3u);
  EXPECT_EQ(heap.HeaderOffset(a), 65520u - 16);
  EXPECT_EQ(heap.HeaderOffset(b), 65520u - 32);
  EXPECT_EQ(heap.HeaderOffset(c), 65520u - 48);
}

TEST(Heap, PayloadSizesRoundToTheNextMultipleOfFourAbove) {
  CHeap heap;
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 8}, {5, 8}, {8, 12}};
  for (auto [asked, got] : cases) {
    EXPECT_EQ(heap.GetPayloadSize(heap.Allocate(HoldsReferences::No, asked)), got) << asked;
  }
  EXPECT_EQ(ErrorOf([&] { heap.GetPayloadSize(9999); }), "FATAL ERROR: heap chunk does not exist");
}

TEST(Heap, WithoutRootsNothingIsFreedAndAFullHeapFails) {
  CHeap heap;
  for (int i = 0; i < 5; ++i)
    heap.Allocate(HoldsReferences::No, 10000);
  EXPECT_EQ(ErrorOf([&] { heap.Allocate(HoldsReferences::No, 20000); }),
            "ERROR: heap out of memory");
  EXPECT_EQ(heap.LiveChunkCount(), 5u);
}

TEST(Heap, CollectorKeepsWhatTheRootsReachAndReclaimsChainsAndCycles) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootStack(&stack);
  const uint32_t root = heap.Allocate(HoldsReferences::Yes, 8);
  const uint32_t child = heap.Allocate(HoldsReferences::Yes, 8);
  const uint32_t grandchild = heap.Allocate(HoldsReferences::No, 8);
  SetWord(heap, root, 0, HeapReference(child));
  SetWord(heap, root, 1, 0);
  SetWord(heap, child, 0, grandchild);  // an untagged word keeps a handle alive too
  SetWord(heap, child, 1, 0);
  // A dead chain of three and a dead cycle of two.
  const uint32_t d1 = heap.Allocate(HoldsReferences::Yes, 4);
  const uint32_t d2 = heap.Allocate(HoldsReferences::Yes, 4);
  const uint32_t d3 = heap.Allocate(HoldsReferences::Yes, 4);
  SetWord(heap, d1, 0, HeapReference(d2));
  SetWord(heap, d2, 0, HeapReference(d3));
  SetWord(heap, d3, 0, 0);
  const uint32_t c1 = heap.Allocate(HoldsReferences::Yes, 4);
  const uint32_t c2 = heap.Allocate(HoldsReferences::Yes, 4);
  SetWord(heap, c1, 0, HeapReference(c2));
  SetWord(heap, c2, 0, HeapReference(c1));
  std::memcpy(heap.GetPayload(grandchild), "live", 4);
  stack.Push(HeapReference(root));

  heap.Collect();
  heap.Verify();
  EXPECT_EQ(heap.LiveChunkCount(), 3u);
  for (uint32_t h : {d1, d2, d3, c1, c2})
    EXPECT_FALSE(heap.IsLive(h)) << h;
  EXPECT_EQ(Word0(heap, root), HeapReference(child));
  EXPECT_EQ(std::memcmp(heap.GetPayload(grandchild), "live", 4), 0);
  // The three survivors slid to the top of the area in their order.
  EXPECT_EQ(heap.HeaderOffset(root), 65520u - 20);
  EXPECT_EQ(heap.HeaderOffset(grandchild), 65520u - 60);
}

TEST(Heap, FreedHandlesComeBackFirstInFirstOut) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootStack(&stack);
  for (int i = 0; i < 4; ++i)
    heap.Allocate(HoldsReferences::No, 4);
  stack.Push(HeapReference(2));
  stack.Push(HeapReference(4));
  heap.Collect();  // 1 and 3 die: the queue holds 5..65534, then 3, 1 (walked from the top)
  EXPECT_EQ(heap.Allocate(HoldsReferences::No, 4), 5u);
  heap.Verify();
}

TEST(Heap, ResizeKeepsLeadingBytesAndTheHandle) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootStack(&stack);
  const uint32_t h = heap.Allocate(HoldsReferences::No, 8);
  std::memcpy(heap.GetPayload(h), "abcdefgh", 8);
  stack.Push(HeapReference(h));
  heap.Resize(h, 20);
  EXPECT_EQ(heap.GetPayloadSize(h), 24u);
  EXPECT_EQ(std::memcmp(heap.GetPayload(h), "abcdefgh", 8), 0);
  heap.Resize(h, 3);
  EXPECT_EQ(heap.GetPayloadSize(h), 4u);
  EXPECT_EQ(std::memcmp(heap.GetPayload(h), "abc", 3), 0);
  // The old copies go at the next collection, whatever words the roots hold.
  stack.Push(0xFFFFFFFFu);
  heap.Collect();
  EXPECT_EQ(heap.FreePayloadSize(), 65512u - 12);
  heap.Verify();
}

TEST(Heap, ResizeThatCannotFitFails) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootStack(&stack);
  const uint32_t h = heap.Allocate(HoldsReferences::No, 30000);
  stack.Push(HeapReference(h));
  EXPECT_EQ(ErrorOf([&] { heap.Resize(h, 40000); }), "FATAL ERROR: heap out of memory");
}

TEST(Heap, ReferencesResolveOrFailCleanly) {
  CHeap heap;
  const uint32_t h = heap.Allocate(HoldsReferences::No, 8);
  std::memcpy(heap.GetPayload(h), "hi\0", 3);
  EXPECT_EQ(heap.TextAt(HeapReference(h)), "hi");
  EXPECT_EQ(ErrorOf([&] { heap.Resolve(5); }), "FATAL ERROR: vm illegal reference");
  EXPECT_EQ(ErrorOf([&] { heap.Resolve(HeapReference(77)); }), "VM: illegal reference");
  EXPECT_EQ(ErrorOf([&] { heap.Resolve(vm::ImageReference(0)); }), "VM: illegal reference");
  // A text chunk without a terminator ends at its payload.
  std::memset(heap.GetPayload(h), 'x', 12);
  EXPECT_EQ(heap.TextAt(HeapReference(h)), "xxxxxxxxxxxx");
}

TEST(Heap, ManyCollectionsKeepEveryLiveChunkIntact) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootStack(&stack);
  heap.SetStress(true);
  // Keep every third chunk; each holds its own handle so a misplaced chunk would show.
  for (uint32_t i = 0; i < 3000; ++i) {
    const uint32_t h = heap.Allocate(HoldsReferences::No, 4 + i % 40);
    SetWord(heap, h, 0, h * 7);
    if (i % 3 == 0) stack.Push(HeapReference(h));
  }
  for (size_t i = 1; i < stack.UsedWords(); ++i) {
    const uint32_t h = stack.Base()[i] & vm::kPayloadMask;
    ASSERT_EQ(Word0(heap, h), h * 7);
  }
}

}  // namespace
}  // namespace heap
