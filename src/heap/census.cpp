// The heap census.
#include "heap/census.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "heap/heap.h"

namespace heap {
namespace {

// Turns one walk over a heap's blocks into a short text report of where the bytes went. The walk
// adds each chunk to a group keyed by kind and detail and sets resize leftovers apart; the totals,
// the biggest groups and the biggest single chunks are then written from what it gathered,
// followed by the size of the root stacks. The heap is only read and no collection is run first,
// so chunks that became unreachable since the last one still count.
constexpr size_t kGroupLines = 8;
constexpr size_t kLargestShown = 3;

// Element type codes of newarray.
std::string ElementTypeName(uint8_t type) {
  static constexpr std::array<const char*, 8> kNames = {"boolean", "char",  "float", "double",
                                                        "byte",    "short", "int",   "long"};
  // Codes 4 to 11 index the table from 0, so 10 gives kNames[6], "int"; any other code is shown as
  // its number.
  if (type >= 4 && type < 12) return kNames[type - 4];
  return "type " + std::to_string(type);
}

// A Java program's boxes of numbers are one-element arrays whose type has bit 7 set.
std::string PrimitiveGroupName(uint8_t type) {
  static constexpr std::array<const char*, 8> kBoxes = {"Boolean", "Character", "Float",   "Double",
                                                        "Byte",    "Short",     "Integer", "Long"};
  // The box codes are the element codes with 0x80 added: 0x8A gives kBoxes[6], "Integer boxes",
  // while plain 0x0A falls through to "int[] arrays".
  if (type >= 0x84 && type < 0x8C) return std::string(kBoxes[type - 0x84]) + " boxes";
  return ElementTypeName(type) + "[] arrays";
}

// An empty names function must not be called, as std::function would throw, so it is tested first.
std::string ClassName(uint32_t id, const ClassNamer& names) {
  std::string name = names ? names(id) : std::string();
  return name.empty() ? "class " + std::to_string(id) : name;
}

// Pads with spaces on the left and never cuts: at width 6, 1234 gets two spaces. The longest
// 64-bit number has 20 digits, which fits the buffer at the widths used here.
std::string Padded(uint64_t n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*llu", width, static_cast<unsigned long long>(n));
  return text;
}

// What tells a chunk's group apart beside its kind: the heap's detail byte, except for an object
// of a class id past 254 (an extended image's), whose detail says 255 and whose class word
// (bits 8 and up) has the id.
uint32_t GroupDetail(const CHeap& heap, uint32_t handle) {
  // The size test keeps the read of the class word inside the payload. Class id 300 is stored as
  // 0x12C00, and shifting out the low 8 bits gives 300 again.
  if (heap.KindOf(handle) == ChunkKind::kObject && heap.DetailOf(handle) == kClassInClassWord &&
      heap.PayloadSizeOf(handle) >= 4) {
    uint32_t class_word;
    std::memcpy(&class_word, heap.GetPayload(handle), 4);
    return (class_word >> 8) & 0x7FFF;
  }
  return heap.DetailOf(handle);
}

}  // namespace

// The handle must name a live chunk, because the heap's accessors used here do not check it.
std::string GroupLabel(const CHeap& heap, uint32_t handle, const ClassNamer& names) {
  const uint32_t detail = GroupDetail(heap, handle);
  switch (heap.KindOf(handle)) {
    case ChunkKind::kObject:
    case ChunkKind::kNativeObject:
      return ClassName(detail, names) + " objects";
    case ChunkKind::kVectorObject:
      return ClassName(detail, names) + " objects (vectors)";
    case ChunkKind::kReferenceArray:
      return ClassName(detail, names) + "[] arrays";
    case ChunkKind::kPrimitiveArray:
      return PrimitiveGroupName(static_cast<uint8_t>(detail));
    case ChunkKind::kText:
      return "texts";
    case ChunkKind::kVectorStorage:
      return "vector storage";
    case ChunkKind::kData:
      return "data chunks";
    case ChunkKind::kReferences:
      return "value chunks";
  }
  // Reached only by a kind byte that matches no enumerator. Without a default case, a compiler can
  // warn when a new kind has no label.
  return "?";
}

std::string Census(const CHeap& heap, std::string_view title, const ClassNamer& names) {
  struct Group {
    uint64_t bytes = 0;
    uint64_t chunks = 0;
  };
  std::map<std::pair<uint8_t, uint32_t>, Group> groups;  // by kind and detail
  std::map<std::pair<uint8_t, uint32_t>, uint32_t> example;
  std::vector<std::pair<uint32_t, uint32_t>> largest;  // bytes, handle
  uint64_t live_bytes = 0;
  uint64_t chunks = 0;
  uint64_t leftovers = 0;
  heap.ForEachChunk([&](uint32_t handle, uint32_t bytes) {
    // This test has to come first: kOrphan is no index into the heap's tables, so asking for its
    // kind would read far outside them.
    if (handle == CHeap::kOrphan) {
      leftovers += bytes;
      return;
    }
    const auto key =
        std::make_pair(static_cast<uint8_t>(heap.KindOf(handle)), GroupDetail(heap, handle));
    Group& g = groups[key];
    // Block bytes include the 8-byte header and the rounding: a 10-byte request has a 12-byte
    // payload and counts as 20.
    g.bytes += bytes;
    ++g.chunks;
    // emplace leaves an existing entry alone, so the group keeps the first handle met, its newest
    // chunk.
    example.emplace(key, handle);
    live_bytes += bytes;
    ++chunks;
    largest.emplace_back(bytes, handle);
  });

  std::string out(title);
  // These live and free bytes, the leftovers below and the free block's own 8-byte header together
  // make up the whole area.
  out += ": " + std::to_string(live_bytes) + " bytes in " + std::to_string(chunks) + " chunks, " +
         std::to_string(heap.FreePayloadSize()) + " bytes free, " +
         std::to_string(heap.Stats().collections) + " collections\n";
  if (leftovers != 0) {
    out += "  (" + std::to_string(leftovers) + " more bytes are old copies left by resizing)\n";
  }
  std::vector<std::pair<std::pair<uint8_t, uint8_t>, Group>> sorted(groups.begin(), groups.end());
  // Groups of equal size stay in the map's order, by kind and then detail, so the same heap gives
  // the same text.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
  if (!sorted.empty()) out += "   bytes  chunks  what\n";
  for (size_t i = 0; i < sorted.size() && i < kGroupLines; ++i) {
    const auto& [key, g] = sorted[i];
    out += "  " + Padded(g.bytes, 6) + "  " + Padded(g.chunks, 6) + "  " +
           GroupLabel(heap, example[key], names) + "\n";
  }
  // The rest is summed into one row: with 11 groups, 8 get their own row and this one ends "in 3
  // more groups".
  if (sorted.size() > kGroupLines) {
    uint64_t bytes = 0;
    uint64_t count = 0;
    for (size_t i = kGroupLines; i < sorted.size(); ++i) {
      bytes += sorted[i].second.bytes;
      count += sorted[i].second.chunks;
    }
    out += "  " + Padded(bytes, 6) + "  " + Padded(count, 6) + "  in " +
           std::to_string(sorted.size() - kGroupLines) + " more groups\n";
  }
  // Chunks of equal size stay in walk order, newest first.
  std::stable_sort(largest.begin(), largest.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (!largest.empty()) {
    out += "  largest:";
    for (size_t i = 0; i < largest.size() && i < kLargestShown; ++i) {
      std::string label = GroupLabel(heap, largest[i].second, names);
      out += (i ? ", " : " ") + std::to_string(largest[i].first) + " bytes (handle " +
             std::to_string(largest[i].second) + ", " + label + ")";
    }
    out += "\n";
  }
  // Counts each word in use on the stacks, plain numbers as well as references.
  size_t stack_words = 0;
  for (const RootWords& roots : heap.RootWordRuns())
    stack_words += roots.words(roots.owner).size();
  out += "  thread stacks: " + std::to_string(heap.RootWordRuns().size()) + ", " +
         std::to_string(stack_words) + " words in use (outside the heap)\n";
  return out;
}

}  // namespace heap
