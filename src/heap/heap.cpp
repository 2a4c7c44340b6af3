// The heap: placement, resizing, references and the mark-and-compact collector.
#include "heap/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "vm/errors.h"

namespace heap {
namespace {

constexpr uint32_t kHeaderBytes = 8;

}  // namespace

CHeap::CHeap(uint32_t area_size)
    : area_size_(area_size),
      area_(new uint8_t[area_size]),
      table_(kHandleCount, 0),
      kinds_(kHandleCount, 0),
      details_(kHandleCount, 0),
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

uint32_t CHeap::Allocate(ChunkKind kind, uint32_t size, uint8_t detail) {
  if (stress_) StressCollect();
  // A chunk takes at least 12 bytes, so only an area larger than the device's can hold more
  // chunks than there are handles: running out of them is running out of memory.
  if (queue_count_ == 0) [[unlikely]] {
    Collect();
    if (queue_count_ == 0) OutOfMemory("ERROR: heap out of memory");
  }
  const uint32_t handle = queue_[queue_head_];
  const HoldsReferences flag =
      KindHoldsReferences(kind) ? HoldsReferences::Yes : HoldsReferences::No;
  if (!Place(handle, flag, size)) {
    Collect();
    if (!Place(handle, flag, size)) OutOfMemory("ERROR: heap out of memory");
  }
  kinds_[handle] = static_cast<uint8_t>(kind);
  details_[handle] = detail;
  if (++queue_head_ == queue_.size()) queue_head_ = 0;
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
    if (!Place(handle, flag, new_size)) OutOfMemory("FATAL ERROR: heap out of memory\n");
  }
  const uint32_t fresh = table_[handle];
  WriteWord(old, kOrphan);
  const uint32_t old_size = ReadWord(old + 4) >> 1;
  std::memcpy(area_.get() + fresh + kHeaderBytes, area_.get() + old + kHeaderBytes,
              std::min(old_size, new_size));
}

void CHeap::SetKind(uint32_t handle, ChunkKind kind) {
  kinds_[handle] = static_cast<uint8_t>(kind);
  const uint32_t size_word = ReadWord(table_[handle] + 4) & ~1u;
  WriteWord(table_[handle] + 4, size_word | (KindHoldsReferences(kind) ? 1u : 0u));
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
  const std::string_view text = ImageText(value & vm::kPayloadMask);
  return {reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), true};
}

std::string_view CHeap::ImageText(uint32_t number) const {
  if (number < image_text_cache_.size() && image_text_cache_[number].data() != nullptr) {
    return image_text_cache_[number];
  }
  const auto text =
      image_texts_.text_at ? image_texts_.text_at(image_texts_.owner, number) : std::nullopt;
  if (!text) vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  if (number < kCachedImageTexts && text->data() != nullptr) {
    if (number >= image_text_cache_.size()) image_text_cache_.resize(number + 1);
    image_text_cache_[number] = *text;
  }
  return *text;
}

std::string_view CHeap::TextAt(Word value) const {
  // An image text comes with its length: no second scan for the terminator.
  if (vm::IsImageReference(value)) return ImageText(value & vm::kPayloadMask);
  const Resolved r = Resolve(value);
  const char* chars = reinterpret_cast<const char*>(r.address);
  const size_t limit = PayloadSizeOf(value & vm::kPayloadMask);
  return std::string_view(chars, strnlen(chars, limit));
}

std::string_view CHeap::TextPrefix(Word value, size_t max_chars) const {
  const Resolved r = Resolve(value);
  const char* chars = reinterpret_cast<const char*>(r.address);
  const size_t limit =
      r.in_image ? max_chars : std::min<size_t>(max_chars, PayloadSizeOf(value & vm::kPayloadMask));
  return std::string_view(chars, strnlen(chars, limit));
}

uint8_t* CHeap::CheckedPayload(Word reference, uint32_t min_bytes) const {
  const uint32_t handle = reference & vm::kPayloadMask;
  if (!vm::IsHeapReference(reference) || !IsLive(handle) || PayloadSizeOf(handle) < min_bytes) {
    vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  }
  return GetPayload(handle);
}

void CHeap::AddRootWords(RootWords roots) {
  roots_.push_back(roots);
}

void CHeap::RemoveRootWords(const void* owner) {
  std::erase_if(roots_, [owner](const RootWords& r) { return r.owner == owner; });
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

// Calls visit(word, index) for each payload word of a live chunk that may name another chunk,
// as a heap reference. A vector object's plain handle is handed over tagged; a vector storage
// offers only its n elements, so words left above the count by a removal keep nothing alive.
template <typename Visit>
void CHeap::ForEachReference(uint32_t handle, Visit&& visit) const {
  const ChunkKind kind = KindOf(handle);
  if (!KindHoldsReferences(kind)) return;
  const uint8_t* payload = GetPayload(handle);
  const uint32_t words = PayloadSizeOf(handle) / 4;
  auto word_at = [payload](uint32_t i) {
    Word w;
    std::memcpy(&w, payload + 4 * i, 4);
    return w;
  };
  if (kind == ChunkKind::kVectorObject) {
    const Word storage = word_at(0);
    if (storage < kHandleCount) visit(vm::HeapReference(storage), 0);
    return;
  }
  uint32_t first = 0;
  uint32_t end = words;
  if (kind == ChunkKind::kVectorStorage) {
    first = 1;
    end = std::min(end, word_at(0) + 1);
  }
  // An object of a class with a list of its reference fields: the fields (after the class word
  // and three zero words) whose bit is set, whatever their neighbours look like.
  // The class id comes from the class word, which has room for more classes than the detail.
  const uint32_t class_id = kind == ChunkKind::kObject ? (word_at(0) >> 8) & 0x7FFF : 0;
  if (kind == ChunkKind::kObject && class_id < layout_.fields.size()) {
    const vm::BitList& fields = layout_.fields[class_id];
    for (uint32_t i = 4; i < words; ++i) {
      const Word w = word_at(i);
      if (fields.Test(i - 4) && vm::IsHeapReference(w)) visit(w, i);
    }
    return;
  }
  for (uint32_t i = first; i < end; ++i) {
    const Word w = word_at(i);
    if (vm::IsHeapReference(w)) visit(w, i);
  }
}

// Marks everything reachable from the roots, following only the words ForEachReference offers.
// The marks are all clear when it starts: the collection clears each one as it slides the chunk.
void CHeap::Mark() {
  work_.clear();
  for (const RootWords& roots : roots_) {
    if (roots.owner == hidden_roots_) continue;
    if (roots.references != nullptr) {
      roots.references(roots.owner, roots.data, this,
                       [](void* heap, Word w, size_t) { static_cast<CHeap*>(heap)->MarkWord(w); });
      continue;
    }
    for (const Word w : roots.words(roots.owner))
      MarkWord(w);
  }
  if (statics_) {
    for (uint32_t i = 0; i < *statics_used_; ++i) {
      if (StaticHoldsReference(i)) MarkWord(statics_[i]);
    }
  }
  for (uint16_t h : pins_)
    MarkWord(vm::HeapReference(h));
  while (!work_.empty()) {
    const uint32_t handle = work_.back();
    work_.pop_back();
    ForEachReference(handle, [this](Word w, uint32_t) { MarkWord(w); });
  }
}

void CHeap::Collect() {
  if (roots_.empty()) return;  // without roots nothing can be proven dead
  const auto started = std::chrono::steady_clock::now();
  // The blocks are listed before anything is marked, so that a damaged heap is found while the
  // marks are still all clear.
  blocks_.clear();
  uint32_t at = 0;
  while (at < area_size_) {
    if (at + kHeaderBytes > area_size_) Corrupted();
    blocks_.push_back(at);
    at += kHeaderBytes + (ReadWord(at + 4) >> 1);
  }
  if (at != area_size_) Corrupted();
  Mark();

  // Slide the survivors to the top end, oldest first, keeping their order.
  uint32_t dest = area_size_;
  for (size_t i = blocks_.size(); i-- > 1;) {
    const uint32_t offset = blocks_[i];
    const uint32_t handle = ReadWord(offset);
    const uint32_t length = kHeaderBytes + (ReadWord(offset + 4) >> 1);
    // An orphan is the old copy a resize left behind: nothing names it any more.
    const bool live = handle != kOrphan && handle < kHandleCount && marks_[handle];
    if (live) {
      marks_[handle] = 0;  // every marked handle names a live chunk, so all are cleared here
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

  const auto pause = std::chrono::steady_clock::now() - started;
  ++stats_.collections;
  stats_.total_time += pause;
  stats_.longest_pause = std::max<std::chrono::nanoseconds>(stats_.longest_pause, pause);
  stats_.peak_live_bytes = std::max(stats_.peak_live_bytes, UsedBytes());
  if (listener_) listener_(*this, Event::kCollected);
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
    if (size < 4 || size % 4 != 0 || size > area_size_) Corrupted();
    if (handle != kOrphan) {
      if (handle == 0 || handle >= kHandleCount || table_[handle] != at) Corrupted();
      ++chunks;
    }
    at += kHeaderBytes + size;
  }
  if (at != area_size_) Corrupted();
  if (chunks != LiveChunkCount() || chunks + queue_count_ != kHandleCount - 1) Corrupted();
  VerifyReferences();
}

namespace {

// The verifier's error names the place; the error owns its text, which so outlives the heap, as
// the run reports it after teardown.
[[noreturn]] void Dangling(const std::string& where, Word reference) {
  std::string message = "FATAL ERROR: dangling heap reference 0x";
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", reference);
  message += hex;
  message +=
      " (handle " + std::to_string(reference & vm::kPayloadMask) + ", no chunk) in " + where + "\n";
  throw vm::FatalError::OwnedText(std::move(message));
}

}  // namespace

void CHeap::VerifyReferences() const {
  auto check = [this](Word w, auto&& where) {
    if (vm::IsHeapReference(w) && !IsLive(w & vm::kPayloadMask)) Dangling(where(), w);
  };
  for (size_t s = 0; s < roots_.size(); ++s) {
    const RootWords& roots = roots_[s];
    auto where = [s](size_t i) {
      return "stack " + std::to_string(s) + " word " + std::to_string(i);
    };
    if (roots.references != nullptr) {
      struct Context {
        const CHeap* heap;
        size_t run;
      } context{this, s};
      roots.references(roots.owner, roots.data, &context, [](void* c, Word w, size_t i) {
        const Context& at = *static_cast<const Context*>(c);
        if (vm::IsHeapReference(w) && !at.heap->IsLive(w & vm::kPayloadMask)) {
          Dangling("stack " + std::to_string(at.run) + " word " + std::to_string(i), w);
        }
      });
      continue;
    }
    const std::span<const Word> words = roots.words(roots.owner);
    for (size_t i = 0; i < words.size(); ++i)
      check(words[i], [&] { return where(i); });
  }
  if (statics_) {
    for (uint32_t i = 0; i < *statics_used_; ++i) {
      if (StaticHoldsReference(i)) {
        check(statics_[i], [&] { return "static field " + std::to_string(i); });
      }
    }
  }
  for (uint16_t h : pins_)
    check(vm::HeapReference(h), [&] { return std::string("a pin"); });
  ForEachChunk([&](uint32_t h, uint32_t) {
    if (h == kOrphan) return;
    ForEachReference(h, [&](Word w, uint32_t i) {
      check(w, [&] {
        return "word " + std::to_string(i) + " of chunk " + std::to_string(h) + " (" +
               std::string(KindName(KindOf(h))) + ")";
      });
    });
  });
}

void CHeap::ForEachChunk(const std::function<void(uint32_t, uint32_t)>& visit) const {
  for (uint32_t at = kHeaderBytes + FreePayloadSize(); at + kHeaderBytes <= area_size_;) {
    const uint32_t length = kHeaderBytes + (ReadWord(at + 4) >> 1);
    visit(ReadWord(at), length);
    at += length;
  }
}

std::string_view KindName(ChunkKind kind) {
  switch (kind) {
    case ChunkKind::kData:
      return "data";
    case ChunkKind::kText:
      return "text";
    case ChunkKind::kPrimitiveArray:
      return "array";
    case ChunkKind::kNativeObject:
      return "native object";
    case ChunkKind::kVectorObject:
      return "vector";
    case ChunkKind::kObject:
      return "object";
    case ChunkKind::kReferenceArray:
      return "reference array";
    case ChunkKind::kVectorStorage:
      return "vector storage";
    case ChunkKind::kReferences:
      return "values";
  }
  return "?";
}

void CHeap::OutOfMemory(const char* text) const {
  if (listener_) listener_(*this, Event::kOutOfMemory);
  vm::RaiseText(text);
}

void CHeap::Corrupted() const {
  throw vm::FatalError::Number(area_size_);
}

void CHeap::SaveState(vm::StateWriter& out) const {
  // Whole tables at fixed places rather than lists of what is in use: two states a frame apart
  // then differ only where the program changed something, which keeps rewinding cheap.
  out.U32(area_size_);
  out.Raw(area_.get(), area_size_);
  out.Raw(table_.data(), table_.size() * sizeof(uint32_t));
  out.Raw(kinds_.data(), kinds_.size());
  out.Raw(details_.data(), details_.size());
  out.U32(static_cast<uint32_t>(queue_head_));
  out.U32(static_cast<uint32_t>(queue_count_));
  out.Raw(queue_.data(), queue_.size() * sizeof(uint16_t));
  out.U32(static_cast<uint32_t>(pins_.size()));
  for (uint16_t h : pins_)
    out.U16(h);
  std::vector<uint16_t> watched;
  for (const auto& [h, hook] : watched_)
    watched.push_back(h);
  std::sort(watched.begin(), watched.end());
  out.U32(static_cast<uint32_t>(watched.size()));
  for (uint16_t h : watched)
    out.U16(h);
  out.U64(stats_.collections);
  out.U32(stats_.peak_live_bytes);
}

void CHeap::LoadState(vm::StateReader& in, const ReleaseHook& hook) {
  const auto fail = [&](const char* why) {
    in.Fail(std::string("heap: ") + why);
    std::memset(area_.get(), 0xFF, area_size_);
    WriteWord(0, 0);
    WriteWord(4, ((area_size_ - kHeaderBytes) << 1) | 1);
    std::fill(table_.begin(), table_.end(), 0);
    for (uint32_t h = 1; h < kHandleCount; ++h)
      queue_[h - 1] = static_cast<uint16_t>(h);
    queue_head_ = 0;
    queue_count_ = kHandleCount - 1;
    live_chunks_ = 0;
    pins_.clear();
    watched_.clear();
    stats_ = {};
  };
  if (in.U32() != area_size_) return fail("the heap's size differs");
  in.Raw(area_.get(), area_size_);
  in.Raw(table_.data(), table_.size() * sizeof(uint32_t));
  in.Raw(kinds_.data(), kinds_.size());
  in.Raw(details_.data(), details_.size());
  queue_head_ = in.U32();
  queue_count_ = in.U32();
  in.Raw(queue_.data(), queue_.size() * sizeof(uint16_t));
  if (!in.Ok()) return fail("cut short");
  if (table_[0] != 0) return fail("handle 0 names a chunk");
  size_t live = 0;
  for (uint32_t h = 1; h < kHandleCount; ++h) {
    const uint32_t offset = table_[h];
    if (offset == 0) continue;
    if (offset < kHeaderBytes || offset % 4 != 0 || offset >= area_size_)
      return fail("a handle points outside the area");
    if (kinds_[h] > static_cast<uint8_t>(ChunkKind::kReferences)) return fail("a chunk of no kind");
    ++live;
  }
  live_chunks_ = live;
  // The blocks, as the collector walks them: the free block first, then every chunk up to the
  // end, each one's handle naming it back.
  if (ReadWord(0) != 0 || FreePayloadSize() > area_size_ - kHeaderBytes ||
      FreePayloadSize() % 4 != 0) {
    return fail("the free block is damaged");
  }
  uint32_t at = kHeaderBytes + FreePayloadSize();
  size_t chunks = 0;
  while (at < area_size_) {
    if (area_size_ - at < kHeaderBytes) return fail("a block runs past the end");
    const uint32_t handle = ReadWord(at);
    const uint32_t size_word = ReadWord(at + 4);
    const uint32_t size = size_word >> 1;
    if (size < 4 || size % 4 != 0 || size > area_size_ - at - kHeaderBytes)
      return fail("a block has a bad size");
    if (handle != kOrphan) {
      if (handle == 0 || handle >= kHandleCount || table_[handle] != at)
        return fail("a block and its handle disagree");
      if ((size_word & 1) != (KindHoldsReferences(KindOf(handle)) ? 1u : 0u))
        return fail("a block's reference flag and its kind disagree");
      ++chunks;
    }
    at += kHeaderBytes + size;
  }
  if (chunks != live) return fail("a handle names no block");
  // The free handles: every handle that names no chunk, once each.
  if (queue_head_ >= queue_.size() || queue_count_ + live != kHandleCount - 1)
    return fail("the free handles do not add up");
  std::vector<uint8_t> seen(kHandleCount, 0);
  for (size_t i = 0; i < queue_count_; ++i) {
    const uint16_t h = queue_[(queue_head_ + i) % queue_.size()];
    if (h == 0 || h >= kHandleCount || table_[h] != 0 || seen[h])
      return fail("a free handle is not free");
    seen[h] = 1;
  }
  pins_.clear();
  const uint32_t pin_count = in.U32();
  if (pin_count > kHandleCount) return fail("too many pins");
  for (uint32_t i = 0; i < pin_count && in.Ok(); ++i) {
    const uint16_t h = in.U16();
    if (!IsLive(h)) return fail("a pin names no chunk");
    pins_.push_back(h);
  }
  watched_.clear();
  const uint32_t watched_count = in.U32();
  if (watched_count > live) return fail("too many watched chunks");
  for (uint32_t i = 0; i < watched_count && in.Ok(); ++i) {
    const uint16_t h = in.U16();
    if (!IsLive(h)) return fail("a watched handle names no chunk");
    watched_[h] = hook;
  }
  stats_ = {};
  stats_.collections = in.U64();
  stats_.peak_live_bytes = in.U32();
  if (!in.Ok()) return fail("cut short");
}

}  // namespace heap
