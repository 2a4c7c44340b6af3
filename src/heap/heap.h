// CHeap: the hosted program's objects, arrays and texts in one fixed area, named by handles so
// the collector can slide chunks together without touching a reference.
//
// Block layout (32-bit little-endian words):
//   +0 handle word   0 = the free block, 0xFFFFFFFF = orphan (the old copy left by Resize)
//   +4 size word     bit 0 holds-references flag, bits 1..31 payload size in bytes (below
//                    65536 in the device's 65520-byte area; larger areas hold larger chunks)
//   +8 payload
// The free block sits at offset 0; chunks run above it from the newest to the oldest.
//
// Beside the handle table the heap keeps each chunk's kind (and its class id or element type).
// The collector reads the kind to find a chunk's references exactly: a payload word keeps a chunk
// alive only when it is a heap reference (bits 31..30 = 10), or when the kind says the word is a
// plain handle (a vector's storage). Class words, counts and integers never do.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vm/java_section.h"
#include "vm/state_stream.h"
#include "vm/value.h"

namespace heap {

using vm::Word;

// A run of root words that the heap's owner keeps outside the heap, such as a thread's operand
// stack. The heap asks for the words in use at every collection, so the run may grow and shrink
// in between; owner also names the run when it is removed.
struct RootWords {
  const void* owner;
  std::span<const Word> (*words)(const void* owner);
  // When set, the run is scanned exactly instead of by tag: references(owner, data, context,
  // take) calls take(context, word, index) for each word of the run that holds a reference (a
  // stack whose number words may have any pattern, walked frame by frame), index being the
  // word's place in words(owner).
  using Take = void (*)(void* context, Word w, size_t index);
  void (*references)(const void* owner, const void* data, void* context, Take take) = nullptr;
  const void* data = nullptr;

  // The run of anything with Base() and UsedWords(), as the VM's operand stacks have: words 0
  // up to the top.
  template <typename Stack>
  static RootWords Of(const Stack& stack) {
    return {&stack, [](const void* owner) {
              const Stack& s = *static_cast<const Stack*>(owner);
              return std::span<const Word>(s.Base(), s.UsedWords());
            }};
  }
};

// The texts of the program image, which string references name by number: nothing for a number
// outside the image's string table. The image belongs to the heap's owner, who lends it for the
// heap's life; its texts stay where they are, so the heap keeps what it has looked up.
struct ImageTexts {
  const void* owner = nullptr;
  std::optional<std::string_view> (*text_at)(const void* owner, uint32_t number) = nullptr;

  // The texts of anything with StringAt(number), as the VM's program image has.
  template <typename Image>
  static ImageTexts Of(const Image& image) {
    return {&image, [](const void* owner, uint32_t number) -> std::optional<std::string_view> {
              return static_cast<const Image*>(owner)->StringAt(number);
            }};
  }
};

enum class HoldsReferences : uint8_t { No = 0, Yes = 1 };

// The detail of an object whose class id does not fit the detail byte: its class word has it.
inline constexpr uint8_t kClassInClassWord = 255;

// What a chunk holds. The first four hold no references; the rest have the flag set.
enum class ChunkKind : uint8_t {
  kData,            // bytes (a chunk made by the flag-only Allocate without references)
  kText,            // characters and a zero byte
  kPrimitiveArray,  // element type and count, then the elements
  kNativeObject,    // a native class instance: one word that names no chunk
  kVectorObject,    // a vector: its one word is the plain handle of its storage
  kObject,          // class word, three zero words, the fields
  kReferenceArray,  // class word and count, then one value per element
  kVectorStorage,   // element count n, then n elements; the room above is not read
  kReferences,      // value words (a chunk made by the flag-only Allocate with references)
};
constexpr bool KindHoldsReferences(ChunkKind kind) {
  return kind >= ChunkKind::kVectorObject;
}
std::string_view KindName(ChunkKind kind);

// What the collector has done so far in this heap's life.
struct CollectorStats {
  uint64_t collections = 0;
  uint32_t peak_live_bytes = 0;  // the most bytes (headers included) left after a collection
  std::chrono::nanoseconds total_time{0};
  std::chrono::nanoseconds longest_pause{0};
};

struct Resolved {
  uint8_t* address;
  bool in_image;
};

class CHeap {
 public:
  static constexpr uint32_t kDefaultAreaSize = 65520;
  static constexpr uint32_t kHandleCount = 65535;  // handles 1..65534 are given out
  static constexpr uint32_t kOrphan = 0xFFFFFFFFu;

  explicit CHeap(uint32_t area_size = kDefaultAreaSize);
  ~CHeap();
  CHeap(const CHeap&) = delete;
  CHeap& operator=(const CHeap&) = delete;

  // detail is the class id of an object or native instance, or the element type of an array;
  // only the census reads it.
  uint32_t Allocate(ChunkKind kind, uint32_t size, uint8_t detail = 0);
  uint32_t Allocate(HoldsReferences flag, uint32_t size) {
    return Allocate(flag == HoldsReferences::Yes ? ChunkKind::kReferences : ChunkKind::kData, size);
  }
  void Resize(uint32_t handle, uint32_t new_size);

  // Unchecked, as the collector's callers use them after validating the handle.
  uint8_t* GetPayload(uint32_t handle) const { return area_.get() + table_[handle] + 8; }
  // Raises "FATAL ERROR: heap chunk does not exist\n" for a handle without a chunk.
  uint32_t GetPayloadSize(uint32_t handle) const;
  uint32_t PayloadSizeOf(uint32_t handle) const {  // unchecked
    return ReadWord(table_[handle] + 4) >> 1;
  }
  bool HoldsRefs(uint32_t handle) const { return ReadWord(table_[handle] + 4) & 1; }
  ChunkKind KindOf(uint32_t handle) const { return static_cast<ChunkKind>(kinds_[handle]); }
  uint8_t DetailOf(uint32_t handle) const { return details_[handle]; }
  // A live chunk comes to hold something else: a native object that now names its vector
  // storage, a string buffer whose chunk became a text. The flag follows the kind.
  void SetKind(uint32_t handle, ChunkKind kind);
  // A handle that names a live chunk now.
  bool IsLive(uint32_t handle) const { return handle < kHandleCount && table_[handle] != 0; }

  // Raises "FATAL ERROR: vm illegal reference\n" for a word with bit 31 clear, and
  // "VM: illegal reference" for a handle without a chunk or a string number outside the image.
  Resolved Resolve(Word value) const;
  // The zero-terminated text a reference names, bounded by its chunk or the image file.
  std::string_view TextAt(Word value) const;
  // The text's first characters, at most max_chars of them: reads no further than it returns.
  std::string_view TextPrefix(Word value, size_t max_chars) const;
  // The payload of a live heap reference of at least min_bytes, or "VM: illegal reference".
  uint8_t* CheckedPayload(Word reference, uint32_t min_bytes = 4) const;

  void Collect();
  const CollectorStats& Stats() const { return stats_; }
  // Bytes of every block but the free one, headers and resize leftovers included.
  uint32_t UsedBytes() const { return area_size_ - 8 - FreePayloadSize(); }
  // Told after every collection, and once more when an allocation or a resize fails for want of
  // room, just before the run is ended (the runtime's reports listen).
  enum class Event : uint8_t { kCollected, kOutOfMemory };
  using Listener = std::function<void(const CHeap&, Event)>;
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  // Roots. Root word runs (the threads' stacks) and static tables are scanned word by word;
  // pinned handles are kept alive while a native operation holds them outside any stack. Until
  // a run of root words is added, nothing can be proven dead and Collect does nothing.
  void SetImageTexts(ImageTexts texts) {
    image_texts_ = texts;
    image_text_cache_.clear();
  }
  void AddRootWords(RootWords roots);
  void RemoveRootWords(const void* owner);
  // Words [0, *used) of table are roots; used is read at each collection.
  void SetStaticRoots(const Word* table, const uint32_t* used);
  // A program whose number words may have any pattern says which words are references: the
  // static words whose bit is set, and an object's field words by its class's list (by class
  // id; a class without a list has its fields taken by tag). Both stay the caller's for the
  // heap's life; none set, every word is taken by its tag.
  struct ReferenceLayout {
    const vm::BitList* statics = nullptr;
    std::span<const vm::BitList> fields;
  };
  void SetReferenceLayout(ReferenceLayout layout) { layout_ = layout; }
  void Pin(uint32_t handle);
  void Unpin(uint32_t handle);

  // The owner of something kept outside the heap for a chunk (a surface object's picture) hears
  // of the chunk's end: after the collection that frees the chunk, or when the heap goes, the
  // hook is called once with the chunk's first payload word. The hook must not use the heap.
  using ReleaseHook = std::function<void(Word first_payload_word)>;
  void WatchRelease(uint32_t handle, ReleaseHook hook);

  // Collect, verify and refill the free space on every Allocate and Resize (the GC stress mode).
  // The heap's part of a saved state: the area, the live handles with their kinds, the free
  // handles in the order they will be given out, the pins, the watched handles and the
  // collection counts (not the times).
  void SaveState(vm::StateWriter& out) const;
  // Replaces this heap's contents with a saved heap, every watched handle getting hook. Checks
  // the block structure, the handle table and the queue of free handles as it goes; on a
  // failure the reader is failed and the heap is left empty, as new. References are checked by
  // Verify once the roots are in place.
  void LoadState(vm::StateReader& in, const ReleaseHook& hook);
  void SetStress(bool on) { stress_ = on; }
  // Walks every block and handle; raises the heap's corruption error on any inconsistency. Then
  // checks that every heap reference in the roots and in the live chunks names a live chunk; a
  // dangling one is a fatal error that says where it was found.
  void Verify() const;
  // A planted fault for the verifier's own test: the marker skips this run of root words, the
  // verifier not.
  void HideRootWordsForTesting(const void* owner) { hidden_roots_ = owner; }

  // Calls visit(handle, block bytes) for every block above the free one, newest first; a resize
  // leftover comes with the handle kOrphan.
  void ForEachChunk(const std::function<void(uint32_t, uint32_t)>& visit) const;
  // The runs of root words, for the census.
  const std::vector<RootWords>& RootWordRuns() const { return roots_; }

  // The area and the handle table never move; the interpreter keeps them in locals for its
  // checked fast paths.
  uint8_t* AreaBase() const { return area_.get(); }
  const uint32_t* HandleTable() const { return table_.data(); }

  // Introspection for tests and tools.
  uint32_t AreaSize() const { return area_size_; }
  uint32_t FreePayloadSize() const { return ReadWord(4) >> 1; }
  uint32_t HeaderOffset(uint32_t handle) const { return table_[handle]; }
  size_t LiveChunkCount() const { return live_chunks_; }

 private:
  std::string_view ImageText(uint32_t number) const;
  uint32_t ReadWord(uint32_t offset) const;
  void WriteWord(uint32_t offset, uint32_t value);
  bool Place(uint32_t handle, HoldsReferences flag, uint32_t size);
  void StressCollect();
  void Mark();
  void MarkWord(Word w);
  bool StaticHoldsReference(uint32_t i) const {
    return layout_.statics == nullptr || layout_.statics->Test(i);
  }
  template <typename Visit>
  void ForEachReference(uint32_t handle, Visit&& visit) const;
  void VerifyReferences() const;
  [[noreturn]] void Corrupted() const;
  [[noreturn]] void OutOfMemory(const char* text) const;

  uint32_t area_size_;
  std::unique_ptr<uint8_t[]> area_;
  std::vector<uint32_t> table_;   // header offset per handle; 0 = no chunk
  std::vector<uint8_t> kinds_;    // ChunkKind per handle
  std::vector<uint8_t> details_;  // class id or element type per handle
  // Free handles, first in first out.
  std::vector<uint16_t> queue_;
  size_t queue_head_ = 0;
  size_t queue_count_ = 0;
  // Collector state, allocated once.
  std::vector<uint8_t> marks_;
  std::vector<uint16_t> work_;
  std::vector<uint32_t> blocks_;
  std::vector<uint16_t> pins_;  // pinned handles, one entry per pin
  std::unordered_map<uint16_t, ReleaseHook> watched_;
  std::vector<std::pair<ReleaseHook, Word>> released_;  // hooks due after this collection
  size_t live_chunks_ = 0;

  ImageTexts image_texts_;
  // The image texts looked up so far, by number (the low numbers only); a text not yet looked up
  // has no data pointer.
  static constexpr uint32_t kCachedImageTexts = 4096;
  mutable std::vector<std::string_view> image_text_cache_;
  std::vector<RootWords> roots_;
  const Word* statics_ = nullptr;
  const uint32_t* statics_used_ = nullptr;
  ReferenceLayout layout_;
  bool stress_ = false;
  const void* hidden_roots_ = nullptr;
  CollectorStats stats_;
  Listener listener_;
};

// Keeps a handle alive across allocations while a native operation holds it outside a stack.
class PinScope {
 public:
  PinScope(CHeap& heap, uint32_t handle) : heap_(heap), handle_(handle) { heap_.Pin(handle_); }
  ~PinScope() { heap_.Unpin(handle_); }
  PinScope(const PinScope&) = delete;
  PinScope& operator=(const PinScope&) = delete;

 private:
  CHeap& heap_;
  uint32_t handle_;
};

}  // namespace heap
