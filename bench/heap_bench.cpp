// The collector: one full collection of a 65520-byte heap filled with live small objects (each
// object names the next, so marking follows a chain through all of them), and of one filled with
// garbage only. Each workload checks what the collection left before it is timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

#include "heap/heap.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace {

// An object with two fields: the class word, three zero words, an int and a reference (36 bytes
// with its header and rounding: 1819 fill the heap).
constexpr uint32_t kObjectBytes = 24;

// Fills the free space with objects; each names the one made before it. Returns the last one.
uint32_t FillWithObjects(heap::CHeap& heap) {
  uint32_t previous = 0;
  while (heap.FreePayloadSize() >= kObjectBytes + 4 + 8) {
    const uint32_t h = heap.Allocate(heap::ChunkKind::kObject, kObjectBytes, 1);
    const uint32_t words[] = {1 << 8, 0, 0, 0, h, previous ? vm::HeapReference(previous) : 0, 0};
    std::memcpy(heap.GetPayload(h), words, sizeof words);
    previous = h;
  }
  return previous;
}

void BM_CollectLiveSmallObjects(benchmark::State& state) {
  heap::CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(heap::RootWords::Of(stack));
  stack.Push(vm::HeapReference(FillWithObjects(heap)));
  const size_t live = heap.LiveChunkCount();
  heap.Collect();
  heap.Verify();
  if (heap.LiveChunkCount() != live || live < 1800) throw std::runtime_error("objects lost");
  for (auto _ : state) {
    heap.Collect();
  }
  state.counters["objects"] = static_cast<double>(live);
}
BENCHMARK(BM_CollectLiveSmallObjects)->Unit(benchmark::kMicrosecond);

void BM_CollectGarbageOnly(benchmark::State& state) {
  heap::CHeap heap;
  vm::CStack stack(vm::CStack::kMinGuardWords);
  heap.AddRootWords(heap::RootWords::Of(stack));
  size_t garbage = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillWithObjects(heap);
    garbage = heap.LiveChunkCount();
    state.ResumeTiming();
    heap.Collect();
    state.PauseTiming();
    if (heap.LiveChunkCount() != 0 || heap.UsedBytes() != 0) throw std::runtime_error("kept");
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(garbage);
}
BENCHMARK(BM_CollectGarbageOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
