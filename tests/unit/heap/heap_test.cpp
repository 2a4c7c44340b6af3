// Heap layout, handle order, sizes, resizing and the collector's reach.
#include "heap/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heap/census.h"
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
  heap.AddRootWords(RootWords::Of(stack));
  const uint32_t root = heap.Allocate(HoldsReferences::Yes, 8);
  const uint32_t child = heap.Allocate(HoldsReferences::Yes, 8);
  const uint32_t grandchild = heap.Allocate(HoldsReferences::No, 8);
  SetWord(heap, root, 0, HeapReference(child));
  SetWord(heap, root, 1, 0);
  SetWord(heap, child, 0, HeapReference(grandchild));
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
  heap.AddRootWords(RootWords::Of(stack));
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
  heap.AddRootWords(RootWords::Of(stack));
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
  heap.AddRootWords(RootWords::Of(stack));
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
  heap.AddRootWords(RootWords::Of(stack));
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

// Only heap references keep chunks: the class word, counts, ints equal to live handle numbers
// and plain handles in ordinary chunks do not; a vector's plain storage handle and its n
// elements do, the room above its count does not.
TEST(Heap, OnlyReferencesKeepChunksAlive) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(RootWords::Of(stack));
  std::vector<uint32_t> targets;
  for (int i = 0; i < 8; ++i)
    targets.push_back(heap.Allocate(ChunkKind::kText, 4));
  // An object whose class word and int fields equal the handles of targets 0 to 2, plus a field
  // referring to target 3.
  const uint32_t object = heap.Allocate(ChunkKind::kObject, 28, 1);
  const uint32_t object_words[] = {
      targets[0], 0, 0, 0, targets[1], targets[2] | 0x40000000u, HeapReference(targets[3])};
  for (size_t i = 0; i < std::size(object_words); ++i)
    SetWord(heap, object, i, object_words[i]);
  // A vector naming its storage by plain handle; the storage holds two elements (an int equal to
  // target 4's handle, and a reference to target 5) and, above its count, a stale reference to
  // target 6. A data chunk holds a reference-looking word to target 7.
  const uint32_t storage = heap.Allocate(ChunkKind::kVectorStorage, 16);
  const uint32_t storage_words[] = {2, targets[4], HeapReference(targets[5]),
                                    HeapReference(targets[6]), 0};
  for (size_t i = 0; i < std::size(storage_words); ++i)
    SetWord(heap, storage, i, storage_words[i]);
  const uint32_t vector = heap.Allocate(ChunkKind::kNativeObject, 4, 21);
  SetWord(heap, vector, 0, storage);
  heap.SetKind(vector, ChunkKind::kVectorObject);
  const uint32_t data = heap.Allocate(ChunkKind::kData, 4);
  SetWord(heap, data, 0, HeapReference(targets[7]));
  stack.Push(HeapReference(object));
  stack.Push(HeapReference(vector));
  stack.Push(HeapReference(data));

  heap.Collect();
  heap.Verify();
  const bool expected_live[] = {false, false, false, true, false, true, false, false};
  for (size_t i = 0; i < targets.size(); ++i)
    EXPECT_EQ(heap.IsLive(targets[i]), expected_live[i]) << "target " << i;
  EXPECT_TRUE(heap.IsLive(storage));
  // What is left is exactly what the roots hold: five chunks and their headers.
  EXPECT_EQ(heap.LiveChunkCount(), 6u);
  EXPECT_EQ(heap.UsedBytes(), (8 + 32) + (8 + 20) + (8 + 8) + (8 + 8) + 2 * (8 + 8));
}

// A program whose number words may have any pattern tells the heap which words are references:
// a number that looks like a reference to a handle without a chunk is neither followed nor taken
// for a dangling reference, and a reference field beside it still keeps its chunk.
TEST(Heap, ReferenceLayoutTellsNumbersFromReferences) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(RootWords::Of(stack));
  const uint32_t kept_by_field = heap.Allocate(ChunkKind::kText, 4);
  const uint32_t kept_by_static = heap.Allocate(ChunkKind::kText, 4);
  const uint32_t lookalike_target = heap.Allocate(ChunkKind::kText, 4);
  constexpr Word kNoChunk = 0x8000FFF0u;  // a number: handle 65520 has no chunk
  // Class 1's fields: a number, a reference, a number equal to a live chunk's reference.
  const uint32_t object = heap.Allocate(ChunkKind::kObject, 28, 1);
  const Word object_words[] = {
      0x100, 0, 0, 0, kNoChunk, HeapReference(kept_by_field), HeapReference(lookalike_target)};
  for (size_t i = 0; i < std::size(object_words); ++i)
    SetWord(heap, object, i, object_words[i]);
  stack.Push(HeapReference(object));
  Word statics[] = {kNoChunk, HeapReference(kept_by_static), 0};
  const uint32_t statics_used = 3;
  heap.SetStaticRoots(statics, &statics_used);

  // Taken by tag, the numbers are dangling references.
  EXPECT_NE(ErrorOf([&] { heap.Verify(); }).find("dangling heap reference 0x8000FFF0"),
            std::string::npos);

  vm::BitList static_bits;
  static_bits.Resize(3);
  static_bits.Set(1);
  std::vector<vm::BitList> field_bits(2);
  field_bits[1].Resize(3);
  field_bits[1].Set(1);
  heap.SetReferenceLayout({&static_bits, field_bits});
  heap.Collect();
  EXPECT_EQ(ErrorOf([&] { heap.Verify(); }), "");
  EXPECT_TRUE(heap.IsLive(kept_by_field));
  EXPECT_TRUE(heap.IsLive(kept_by_static));
  EXPECT_FALSE(heap.IsLive(lookalike_target));  // a number word keeps nothing alive
}

// Trees of objects with int keys, built and dropped for many rounds, in a heap that holds only a
// few of them at once: every round's garbage goes, and each collection leaves just the tree in
// hand.
TEST(Heap, DroppedTreesWithIntKeysAreFreedRoundAfterRound) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(RootWords::Of(stack));
  constexpr uint32_t kNodeBytes = 8 + 28;  // class word, three zero words, key, left, right
  uint32_t key = 1;
  for (int round = 0; round < 60; ++round) {
    stack.Push(0);
    uint32_t* root = &stack.Base()[stack.UsedWords() - 1];
    for (int n = 0; n < 300; ++n) {
      key = (key * 1103 + 12345) % 2000;
      const uint32_t node = heap.Allocate(ChunkKind::kObject, 24, 2);
      const uint32_t words[] = {2 << 8, 0, 0, 0, key, 0, 0};
      for (size_t i = 0; i < std::size(words); ++i)
        SetWord(heap, node, i, words[i]);
      // Insert by key under the root.
      if (*root == 0) {
        *root = HeapReference(node);
        continue;
      }
      uint32_t at = *root & vm::kPayloadMask;
      for (;;) {
        uint32_t node_key;
        std::memcpy(&node_key, heap.GetPayload(at) + 16, 4);
        const size_t side = key < node_key ? 5 : 6;
        uint32_t next;
        std::memcpy(&next, heap.GetPayload(at) + 4 * side, 4);
        if (next == 0) {
          SetWord(heap, at, side, HeapReference(node));
          break;
        }
        at = next & vm::kPayloadMask;
      }
    }
    heap.Collect();
    heap.Verify();
    ASSERT_EQ(heap.LiveChunkCount(), 300u) << "round " << round;
    ASSERT_EQ(heap.UsedBytes(), 300 * kNodeBytes);
    stack.Pop();
  }
  EXPECT_GE(heap.Stats().collections, 60u);
  EXPECT_EQ(heap.Stats().peak_live_bytes, 300 * kNodeBytes);
}

// A planted fault: the marker skips one root stack, the verifier does not. The chunk that only
// that stack holds is freed, and the verifier names where the dangling reference was found.
TEST(Heap, VerifierCatchesARootTheCollectorMissed) {
  CHeap heap;
  vm::CStack main_stack(vm::CStack::kMinGuardWords);
  vm::CStack other(vm::CStack::kMinGuardWords);
  heap.AddRootWords(RootWords::Of(main_stack));
  heap.AddRootWords(RootWords::Of(other));
  const uint32_t kept = heap.Allocate(ChunkKind::kText, 4);
  const uint32_t lost = heap.Allocate(ChunkKind::kText, 4);
  main_stack.Push(HeapReference(kept));
  other.Push(7);
  other.Push(HeapReference(lost));
  heap.Collect();
  heap.Verify();  // both stacks seen: all is well

  heap.HideRootWordsForTesting(&other);
  heap.Collect();
  EXPECT_FALSE(heap.IsLive(lost));
  EXPECT_EQ(ErrorOf([&] { heap.Verify(); }),
            "FATAL ERROR: dangling heap reference 0x80000002 (handle 2, no chunk) in stack 1 "
            "word 2");
  // The stress mode verifies after its collection, so the next allocation ends the run.
  heap.SetStress(true);
  EXPECT_NE(ErrorOf([&] { heap.Allocate(ChunkKind::kText, 4); }).find("dangling"),
            std::string::npos);
}

// The census of a small known heap: groups largest first, the largest chunks, the stacks.
TEST(Heap, CensusListsWhatIsLiveLargestFirst) {
  CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(RootWords::Of(stack));
  for (int i = 0; i < 3; ++i)
    stack.Push(HeapReference(heap.Allocate(ChunkKind::kObject, 20, 3)));
  stack.Push(HeapReference(heap.Allocate(ChunkKind::kPrimitiveArray, 404, 10)));
  stack.Push(HeapReference(heap.Allocate(ChunkKind::kText, 10)));
  heap.Allocate(ChunkKind::kText, 1000);  // garbage
  const uint32_t vector = heap.Allocate(ChunkKind::kNativeObject, 4, 21);
  stack.Push(HeapReference(vector));
  const uint32_t storage = heap.Allocate(ChunkKind::kVectorStorage, 40);
  std::memset(heap.GetPayload(storage), 0, 44);
  SetWord(heap, vector, 0, storage);
  heap.SetKind(vector, ChunkKind::kVectorObject);
  heap.Collect();
  const ClassNamer names = [](uint32_t id) { return id == 21 ? "ZvVector" : std::string(); };
  EXPECT_EQ(Census(heap, "heap at exit", names),
            "heap at exit: 600 bytes in 7 chunks, 64912 bytes free, 1 collections\n"
            "   bytes  chunks  what\n"
            "     416       1  int[] arrays\n"
            "      96       3  class 3 objects\n"
            "      52       1  vector storage\n"
            "      20       1  texts\n"
            "      16       1  ZvVector objects (vectors)\n"
            "  largest: 416 bytes (handle 4, int[] arrays), 52 bytes (handle 8, vector storage), "
            "32 bytes (handle 3, class 3 objects)\n"
            "  thread stacks: 1, 7 words in use (outside the heap)\n");
}

}  // namespace
}  // namespace heap
