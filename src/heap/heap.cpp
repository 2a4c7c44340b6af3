// The heap: placement, resizing, references and the mark-and-compact collector.
#include "heap/heap.h"

#include <algorithm>
#include <cstring>

#include "vm/errors.h"
#include "vm/image.h"
#include "vm/stack.h"

namespace heap {
namespace {

constexpr uint32_t kHeaderBytes = 8;

}  // namespace

CHeap::CHeap(uint32_t area_size)
    : area_size_(area_size),
      area_(new uint8_t[area_size]),
      table_(kHandleCount, 0),
      queue_(kHandleCount, 0),
      marks_(kHandleCount, 0) {
  std::memset(area_.get(), 0xFF, area_size_);
  // The free block spans the whole area; its flag bit keeps the fill's 1.
  WriteWord(0, 0);
  WriteWord(4, ((area_size_ - kHeaderBytes) << 1) | 1);
  for (uint32_t h = 1; h < kHandleCount; ++h)
    queue_[h - 1] = static_cast<uint16_t>(h);
  queue_count_ = kHandleCount - 1;
  work_.reserve(kHandleCount);
  blocks_.reserve(area_size_ / 12 + 2);
}

CHeap::~CHeap() {
  for (const auto& [handle, hook] : watched_) {
    if (table_[handle] != 0) hook(ReadWord(table_[handle] + kHeaderBytes));
  }
}

uint32_t CHeap::ReadWord(uint32_t offset) const {
  uint32_t w;
  std::memcpy(&w, area_.get() + offset, 4);
  return w;
}

void CHeap::WriteWord(uint32_t offset, uint32_t value) {
  std::memcpy(area_.get() + offset, &value, 4);
}

bool CHeap::Place(uint32_t handle, HoldsReferences flag, uint32_t size) {
  // The next multiple of 4 strictly above the size: 0..3 give 4, 4 gives 8.
  const uint64_t rounded = uint64_t{size} - size % 4 + 4;
  const uint32_t free_size = FreePayloadSize();
  if (rounded + kHeaderBytes > free_size) return false;
  const uint32_t new_free = free_size - static_cast<uint32_t>(rounded) - kHeaderBytes;
  WriteWord(4, (new_free << 1) | (ReadWord(4) & 1));
  const uint32_t header = kHeaderBytes + new_free;
  WriteWord(header, handle);
  WriteWord(header + 4, static_cast<uint32_t>(rounded << 1) | static_cast<uint32_t>(flag));
  table_[handle] = header;
  return true;
}

void CHeap::StressCollect() {
  Collect();
  Verify();
  // The free space gets the fill pattern again, so a native that reads through an address taken
  // before the collection sees the fill instead of the text that used to be there.
  std::memset(area_.get() + kHeaderBytes, 0xFF, FreePayloadSize());
}

uint32_t CHeap::Allocate(HoldsReferences flag, uint32_t size) {
  if (stress_) StressCollect();
  const uint32_t handle = queue_[queue_head_];
  if (!Place(handle, flag, size)) {
    Collect();
    if (!Place(handle, flag, size)) vm::RaiseText("ERROR: heap out of memory");
  }
  queue_head_ = (queue_head_ + 1) % queue_.size();
  --queue_count_;
  ++live_chunks_;
  return handle;
}

void CHeap::Resize(uint32_t handle, uint32_t new_size) {
  if (handle >= kHandleCount) return;
  // The chunk being resized stays reachable while it is copied, whoever holds it.
  PinScope keep(*this, handle);
  if (stress_) StressCollect();
  if (FreePayloadSize() < uint64_t{new_size} + kHeaderBytes) Collect();
  if (table_[handle] == 0) return;
  const HoldsReferences flag = HoldsRefs(handle) ? HoldsReferences::Yes : HoldsReferences::No;
  uint32_t old = table_[handle];
  if (!Place(handle, flag, new_size)) {
    Collect();
    old = table_[handle];  // the collection moved it
    if (!Place(handle, flag, new_size)) vm::RaiseText("FATAL ERROR: heap out of memory\n");
  }
  const uint32_t fresh = table_[handle];
  WriteWord(old, kOrphan);
  const uint32_t old_size = (ReadWord(old + 4) >> 1) & 0xFFFF;
  std::memcpy(area_.get() + fresh + kHeaderBytes, area_.get() + old + kHeaderBytes,
              std::min(old_size, new_size));
}

uint32_t CHeap::GetPayloadSize(uint32_t handle) const {
  if (!IsLive(handle)) vm::RaiseText("FATAL ERROR: heap chunk does not exist\n");
  return PayloadSizeOf(handle);
}

Resolved CHeap::Resolve(Word value) const {
  if (!(value & 0x80000000u)) vm::RaiseText("FATAL ERROR: vm illegal reference\n");
  if (vm::IsHeapReference(value)) {
    const uint32_t handle = value & vm::kPayloadMask;
    if (!IsLive(handle)) vm::RaiseError(vm::ErrorIndex::kIllegalReference);
    return {GetPayload(handle), false};
  }
  auto text = image_ ? image_->StringAt(value & vm::kPayloadMask) : std::nullopt;
  if (!text) vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  return {reinterpret_cast<uint8_t*>(const_cast<char*>(text->data())), true};
}

std::string_view CHeap::TextAt(Word value) const {
  const Resolved r = Resolve(value);
  if (r.in_image) return std::string_view(reinterpret_cast<const char*>(r.address));
  const char* chars = reinterpret_cast<const char*>(r.address);
  const size_t limit = PayloadSizeOf(value & vm::kPayloadMask);
  return std::string_view(chars, strnlen(chars, limit));
}

uint8_t* CHeap::CheckedPayload(Word reference, uint32_t min_bytes) const {
  const uint32_t handle = reference & vm::kPayloadMask;
  if (!vm::IsHeapReference(reference) || !IsLive(handle) || PayloadSizeOf(handle) < min_bytes) {
    vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  }
  return GetPayload(handle);
}

void CHeap::AddRootStack(const vm::CStack* stack) {
  stacks_.push_back(stack);
}

void CHeap::RemoveRootStack(const vm::CStack* stack) {
  stacks_.erase(std::remove(stacks_.begin(), stacks_.end(), stack), stacks_.end());
}

void CHeap::SetStaticRoots(const Word* table, const uint32_t* used) {
  statics_ = table;
  statics_used_ = used;
}

void CHeap::Pin(uint32_t handle) {
  pins_.push_back(static_cast<uint16_t>(handle));
}

void CHeap::Unpin(uint32_t handle) {
  auto it = std::find(pins_.rbegin(), pins_.rend(), static_cast<uint16_t>(handle));
  if (it != pins_.rend()) pins_.erase(std::next(it).base());
}

void CHeap::WatchRelease(uint32_t handle, ReleaseHook hook) {
  if (IsLive(handle)) watched_[static_cast<uint16_t>(handle)] = hook;
}

void CHeap::MarkWord(Word w) {
  if (!vm::IsHeapReference(w)) return;
  const uint32_t handle = w & vm::kPayloadMask;
  if (IsLive(handle) && !marks_[handle]) {
    marks_[handle] = 1;
    work_.push_back(static_cast<uint16_t>(handle));
  }
}

// Marks everything reachable from the roots. A reference-holding chunk is scanned
// conservatively: every payload word, bit 31 cleared, that names a live chunk keeps it.
void CHeap::Mark() {
  std::fill(marks_.begin(), marks_.end(), 0);
  work_.clear();
  for (const vm::CStack* stack : stacks_) {
    const Word* words = stack->Base();
    for (size_t i = 0, n = stack->UsedWords(); i < n; ++i)
      MarkWord(words[i]);
  }
  if (statics_) {
    for (uint32_t i = 0; i < *statics_used_; ++i)
      MarkWord(statics_[i]);
  }
  for (uint16_t h : pins_)
    MarkWord(vm::HeapReference(h));
  while (!work_.empty()) {
    const uint32_t handle = work_.back();
    work_.pop_back();
    if (!HoldsRefs(handle)) continue;
    const uint8_t* payload = GetPayload(handle);
    const uint32_t words = PayloadSizeOf(handle) / 4;
    for (uint32_t i = 0; i < words; ++i) {
      uint32_t w;
      std::memcpy(&w, payload + 4 * i, 4);
      const uint32_t candidate = w & 0x7FFFFFFFu;
      if (IsLive(candidate) && !marks_[candidate]) {
        marks_[candidate] = 1;
        work_.push_back(static_cast<uint16_t>(candidate));
      }
    }
  }
}

void CHeap::Collect() {
  if (stacks_.empty()) return;  // without roots nothing can be proven dead
  Mark();

  blocks_.clear();
  uint32_t at = 0;
  while (at < area_size_) {
    if (at + kHeaderBytes > area_size_) Corrupted();
    blocks_.push_back(at);
    at += kHeaderBytes + ((ReadWord(at + 4) >> 1) & (at == 0 ? 0x7FFFFFFFu : 0xFFFFu));
  }
  if (at != area_size_) Corrupted();

  // Slide the survivors to the top end, oldest first, keeping their order.
  uint32_t dest = area_size_;
  for (size_t i = blocks_.size(); i-- > 1;) {
    const uint32_t offset = blocks_[i];
    const uint32_t handle = ReadWord(offset);
    const uint32_t length = kHeaderBytes + ((ReadWord(offset + 4) >> 1) & 0xFFFF);
    // An orphan is the old copy a resize left behind: nothing names it any more.
    const bool live = handle != kOrphan && handle < kHandleCount && marks_[handle];
    if (live) {
      dest -= length;
      if (dest != offset) std::memmove(area_.get() + dest, area_.get() + offset, length);
      if (handle != kOrphan) table_[handle] = dest;
    } else if (handle != kOrphan) {
      if (!watched_.empty()) {
        // The dead chunk's bytes are still in place: only survivors above it have moved.
        const auto it = watched_.find(static_cast<uint16_t>(handle));
        if (it != watched_.end()) {
          released_.emplace_back(it->second, ReadWord(offset + kHeaderBytes));
          watched_.erase(it);
        }
      }
      table_[handle] = 0;
      --live_chunks_;
      queue_[(queue_head_ + queue_count_) % queue_.size()] = static_cast<uint16_t>(handle);
      ++queue_count_;
    }
  }
  WriteWord(4, ((dest - kHeaderBytes) << 1) | (ReadWord(4) & 1));
  for (const auto& [hook, word] : released_)
    hook(word);
  released_.clear();
}

void CHeap::Verify() const {
  uint32_t at = 0;
  size_t chunks = 0;
  if (ReadWord(0) != 0) Corrupted();
  at = kHeaderBytes + FreePayloadSize();
  while (at < area_size_) {
    if (at + kHeaderBytes > area_size_) Corrupted();
    const uint32_t handle = ReadWord(at);
    const uint32_t size = ReadWord(at + 4) >> 1;
    if (size < 4 || size % 4 != 0 || size > 0xFFFF) Corrupted();
    if (handle != kOrphan) {
      if (handle == 0 || handle >= kHandleCount || table_[handle] != at) Corrupted();
      ++chunks;
    }
    at += kHeaderBytes + size;
  }
  if (at != area_size_) Corrupted();
  if (chunks != LiveChunkCount() || chunks + queue_count_ != kHandleCount - 1) Corrupted();
}

void CHeap::Corrupted() const {
  throw vm::FatalError::Number(area_size_);
}

}  // namespace heap
