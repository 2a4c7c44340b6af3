// ZvVector (class 21). The vector object's one payload word holds the plain handle of its
// storage chunk:
//
//   storage word 0      element count n
//   words 1 .. n        the elements, exactly as they were on the stack
//   words n+1 .. end    room, kept zero
//
// Keeping things alive: once it names a storage, the vector object becomes a chunk of the kind
// whose word the collector reads as a plain handle, and the storage is a chunk whose elements 1
// to n the collector follows when they are heap references. A reachable vector keeps its storage,
// and the storage keeps every object its elements name; integer elements keep nothing.
#include <cstring>
#include <string>

#include "heap/heap.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

using vm::Word;

constexpr uint32_t kNewStorageRequest = 40;  // 44 bytes after rounding: 10 elements
constexpr uint32_t kGrowthRequest = 10;      // 12 more bytes after rounding: 3 elements

[[noreturn]] void IllegalReference() {
  vm::RaiseError(vm::ErrorIndex::kIllegalReference);
}

// The storage of a vector, checked to be a chunk that holds its own count.
class Storage {
 public:
  Storage(heap::CHeap& heap, Word vector) {
    heap.Resolve(vector);
    handle_ = LoadWord(heap.CheckedPayload(vector));
    if (!heap.IsLive(handle_) || heap.KindOf(handle_) != heap::ChunkKind::kVectorStorage) {
      IllegalReference();
    }
    words_ = heap.GetPayload(handle_);
    capacity_ = heap.PayloadSizeOf(handle_) / 4;
    if (Count() >= capacity_) IllegalReference();
  }

  uint32_t Handle() const { return handle_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t PayloadSize() const { return capacity_ * 4; }
  uint32_t Count() const { return LoadWord(words_); }
  void SetCount(uint32_t n) { StoreWord(words_, n); }
  // Word i of the storage: 0 is the count, i + 1 element i.
  Word At(uint32_t i) const { return LoadWord(words_ + 4 * i); }
  void Set(uint32_t i, Word w) { StoreWord(words_ + 4 * i, w); }

  // Element index checked against the count.
  uint32_t CheckedIndex(Word index) const {
    if (index >= Count()) {
      vm::RaiseIllegalReference("index " + std::to_string(static_cast<int32_t>(index)) +
                                " outside a vector of size " + std::to_string(Count()));
    }
    return index;
  }
  // Element i leaves; the ones above it move down and the freed word is cleared.
  void RemoveAt(uint32_t i) {
    const uint32_t n = Count();
    std::memmove(words_ + 4 * (i + 1), words_ + 4 * (i + 2), 4 * (n - i - 1));
    Set(n, 0);
    SetCount(n - 1);
  }

 private:
  uint32_t handle_;
  uint8_t* words_;
  uint32_t capacity_;
};

// A new, empty storage. The vector reference is on the stack meanwhile.
void GiveNewStorage(heap::CHeap& heap, vm::CStack& stack) {
  heap.Resolve(stack.Peek(0));
  heap.CheckedPayload(stack.Peek(0));
  // Only a native instance can become a vector: an object's other fields would go unseen.
  const heap::ChunkKind kind = heap.KindOf(stack.Peek(0) & vm::kPayloadMask);
  if (kind != heap::ChunkKind::kNativeObject && kind != heap::ChunkKind::kVectorObject) {
    IllegalReference();
  }
  const uint32_t storage = heap.Allocate(heap::ChunkKind::kVectorStorage, kNewStorageRequest);
  std::memset(heap.GetPayload(storage), 0, heap.PayloadSizeOf(storage));
  const Word vector = stack.Peek(0);
  StoreWord(heap.CheckedPayload(vector), storage);
  heap.SetKind(vector & vm::kPayloadMask, heap::ChunkKind::kVectorObject);
}

void Append(heap::CHeap& heap, vm::CStack& stack) {
  const Storage before(heap, stack.Peek(1));
  const uint32_t n = before.Count();
  if (n + 1 >= before.Capacity()) {
    // Both words stay on the stack while the storage moves.
    const uint32_t old_size = before.PayloadSize();
    heap.Resize(before.Handle(), old_size + kGrowthRequest);
    uint8_t* payload = heap.GetPayload(before.Handle());
    std::memset(payload + old_size, 0, heap.PayloadSizeOf(before.Handle()) - old_size);
  }
  Storage after(heap, stack.Peek(1));
  after.Set(n + 1, stack.Peek(0));
  after.SetCount(n + 1);
}

// A method's words stay on the stack while it works, so that the vector and the element survive
// a storage that moves, and leave together at the end: the row's argument words, checked before
// anything is read, then the result pushed if the row has one.
class Words {
 public:
  explicit Words(NativeCall& call) : call_(call) { RequireArgs(call); }
  // Word depth below the top: 0 the last argument.
  Word operator[](size_t depth) const { return call_.stack.Peek(depth); }
  void Done() {
    for (size_t i = 0; i < call_.method->arg_words; ++i)
      call_.stack.Pop();
  }
  void Return(Word result) {
    Done();
    call_.stack.Push(result);
  }

 private:
  NativeCall& call_;
};

// The index of an element equal to the word, exactly: the two forms of an integer differ.
// Count() when there is none.
uint32_t Find(const Storage& s, Word value) {
  uint32_t i = 0;
  while (i < s.Count() && s.At(i + 1) != value)
    ++i;
  return i;
}

}  // namespace

// The constructor, and removeAllElements: a new, empty storage.
void VectorInit(NativeCall& call) {
  Words words(call);
  GiveNewStorage(call.heap, call.stack);
  words.Done();
}

void VectorAddElement(NativeCall& call) {
  Words words(call);
  Append(call.heap, call.stack);
  words.Done();
}

void VectorSize(NativeCall& call) {
  Words words(call);
  words.Return(Storage(call.heap, words[0]).Count());
}

void VectorElementAt(NativeCall& call) {
  Words words(call);
  const Storage s(call.heap, words[1]);
  words.Return(s.At(s.CheckedIndex(words[0]) + 1));
}

void VectorIsEmpty(NativeCall& call) {
  Words words(call);
  words.Return(Storage(call.heap, words[0]).Count() == 0 ? 1 : 0);
}

// Word n: the last element, or the count 0 of an empty vector.
void VectorLastElement(NativeCall& call) {
  Words words(call);
  const Storage s(call.heap, words[0]);
  words.Return(s.At(s.Count()));
}

void VectorRemoveElementAt(NativeCall& call) {
  Words words(call);
  Storage s(call.heap, words[1]);
  s.RemoveAt(s.CheckedIndex(words[0]));
  words.Done();
}

void VectorContains(NativeCall& call) {
  Words words(call);
  const Storage s(call.heap, words[1]);
  words.Return(Find(s, words[0]) < s.Count() ? 1 : 0);
}

// The vector below an unused word.
void VectorFirstElement(NativeCall& call) {
  Words words(call);
  const Storage s(call.heap, words[1]);
  words.Return(s.At(s.CheckedIndex(0) + 1));
}

void VectorRemoveElement(NativeCall& call) {
  Words words(call);
  Storage s(call.heap, words[1]);
  const uint32_t i = Find(s, words[0]);
  if (i < s.Count()) s.RemoveAt(i);
  words.Done();
}

void VectorCapacity(NativeCall& call) {
  Words words(call);
  words.Return(Storage(call.heap, words[0]).Capacity());
}

}  // namespace natives
