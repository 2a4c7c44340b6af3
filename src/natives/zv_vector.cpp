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
#include "natives/zv_vector.h"

#include <array>
#include <cstring>

#include "heap/heap.h"
#include "natives/native_args.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

using vm::Word;

constexpr uint32_t kNewStorageRequest = 40;  // 44 bytes after rounding: 10 elements
constexpr uint32_t kGrowthRequest = 10;      // 12 more bytes after rounding: 3 elements
// Words each method takes, the vector included; methods 12 and above take none and do nothing.
constexpr std::array<uint8_t, 12> kArgumentWords = {1, 2, 1, 2, 1, 1, 2, 1, 2, 2, 2, 1};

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
    if (index >= Count()) IllegalReference();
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

// Methods 0 and 7: a new, empty storage. The vector reference is on the stack meanwhile.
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

}  // namespace

int32_t ZvVector::Invoke(uint8_t method_id) {
  if (method_id >= kArgumentWords.size()) return 1;
  const size_t words = kArgumentWords[method_id];
  RequireArgs(*stack, words);
  bool has_result = true;
  Word result = 0;
  switch (method_id) {
    case 0:
    case 7:
      GiveNewStorage(*heap, *stack);
      has_result = false;
      break;
    case 1:
      Append(*heap, *stack);
      has_result = false;
      break;
    case 2:
      result = Storage(*heap, stack->Peek(0)).Count();
      break;
    case 3: {
      const Storage s(*heap, stack->Peek(1));
      result = s.At(s.CheckedIndex(stack->Peek(0)) + 1);
      break;
    }
    case 4:
      result = Storage(*heap, stack->Peek(0)).Count() == 0 ? 1 : 0;
      break;
    case 5: {  // word n: the last element, or the count 0 of an empty vector
      const Storage s(*heap, stack->Peek(0));
      result = s.At(s.Count());
      break;
    }
    case 6: {
      Storage s(*heap, stack->Peek(1));
      s.RemoveAt(s.CheckedIndex(stack->Peek(0)));
      has_result = false;
      break;
    }
    case 8:
    case 10: {  // words compared exactly: the two forms of an integer differ
      Storage s(*heap, stack->Peek(1));
      const Word value = stack->Peek(0);
      uint32_t i = 0;
      while (i < s.Count() && s.At(i + 1) != value)
        ++i;
      const bool found = i < s.Count();
      if (method_id == 8) {
        result = found ? 1 : 0;
      } else {
        if (found) s.RemoveAt(i);
        has_result = false;
      }
      break;
    }
    case 9: {
      const Storage s(*heap, stack->Peek(1));
      result = s.At(s.CheckedIndex(0) + 1);
      break;
    }
    case 11:
      result = Storage(*heap, stack->Peek(0)).Capacity();
      break;
  }
  for (size_t i = 0; i < words; ++i)
    stack->Pop();
  if (has_result) stack->Push(result);
  return 1;
}

}  // namespace natives
