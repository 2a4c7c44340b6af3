// CVM: one run of a hosted program: static-field table, main stack, heap and image.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "heap/heap.h"
#include "vm/errors.h"
#include "vm/image.h"
#include "vm/stack.h"
#include "vm/value.h"
#include "vm/vm_lock.h"

namespace natives {
class Host;
class ThreadTable;
}  // namespace natives

namespace vm {

// Thrown at a safe point, or when a sleep ends early, once the run is stopping (teardown, or a
// fatal error in another thread). It unwinds that thread's Execute; a VM thread's start routine
// catches it, and so does the runner for the main thread.
struct ThreadStop {};

class CVM {
 public:
  static constexpr uint32_t kStaticWords = 65535;

  explicit CVM(natives::Host* host = nullptr);
  ~CVM();
  CVM(const CVM&) = delete;
  CVM& operator=(const CVM&) = delete;

  // Start, RunMain and Teardown are called with the VM lock held.
  // Copies and loads the image, builds stack and heap, runs the class initialisers. A fatal
  // error releases what Start built before it goes on to the caller.
  void Start(const uint8_t* bytes, size_t size);
  void RunMain();
  // Stops the VM threads at their next safe point and waits for them, then releases the memory.
  void Teardown();

  Word GetStatic(uint32_t n) const { return statics_[n]; }
  void SetStatic(uint32_t n, Word w) {
    statics_[n] = w;
    if (n >= statics_used_) statics_used_ = n + 1;
  }
  // The method that class_id (or its nearest superclass) offers for method_id; a chain without
  // one, or with a cycle, raises "IMAGE: not a valid program image".
  uint16_t FindVirtual(uint8_t class_id, uint8_t method_id);

  // A stack for a VM thread, with the guard the loaded image needs.
  std::unique_ptr<CStack> CreateStack() const {
    return std::make_unique<CStack>(CStack::GuardWordsFor(image_.Size()));
  }

  CImage& Image() { return image_; }
  heap::CHeap& Heap() { return *heap_; }
  CStack& MainStack() { return *main_stack_; }
  natives::Host* GetHost() const { return host_; }
  bool Started() const { return heap_ != nullptr; }
  // Given to the heap as soon as Start makes it, before the class initialisers run.
  void SetHeapListener(heap::CHeap::Listener listener) { heap_listener_ = std::move(listener); }

  // Threads share the instance under one lock (see vm_lock.h).
  VmLock& Lock() { return lock_; }
  // Called by the interpreter every few thousand instructions, at backward branches, calls and
  // returns.
  void SafePoint() {
    if (stopping_.load(std::memory_order_relaxed)) throw ThreadStop{};
    if (safe_point_limit_ != 0 && ++safe_points_ >= safe_point_limit_) {
      RequestStop();
      throw ThreadStop{};
    }
    if (lock_.HasWaiters()) {
      lock_.Release();
      lock_.Acquire();
    }
  }
  bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }
  // Stops the run once all its threads together have passed this many safe points (0: never),
  // so a harness can run any program for a bounded time.
  void SetSafePointLimit(uint64_t limit) { safe_point_limit_ = limit; }
  // Every thread leaves at its next safe point or wait; sleeping threads wake at once.
  void RequestStop();
  // Sleeps without the VM lock; false when a stop request ended the sleep early.
  bool SleepUnlessStopping(uint32_t milliseconds);

  // The VM threads that the hosted program made (created on first use).
  natives::ThreadTable& Threads();
  // Records a fatal error of any thread and stops the run; the first error is the one reported.
  void Fail(const FatalError& error);
  std::optional<FatalError> Failure() const;
  // Where the first fatal error struck: the failing method and offset first, then its callers
  // (at most kMaxTraceFrames). The interpreter notes it as the error leaves.
  struct TraceFrame {
    uint32_t method;
    uint32_t offset;  // from the method's first instruction
  };
  static constexpr size_t kMaxTraceFrames = 16;
  void NoteFaultTrace(std::vector<TraceFrame> frames);
  std::vector<TraceFrame> FaultTrace() const;

 private:
  void Release();

  natives::Host* host_;
  std::unique_ptr<Word[]> statics_;
  uint32_t statics_used_ = 0;
  std::unique_ptr<CStack> main_stack_;
  std::unique_ptr<heap::CHeap> heap_;
  heap::CHeap::Listener heap_listener_;
  CImage image_;
  std::unique_ptr<int16_t[]> virtual_cache_;  // [class id * 256 + method id], -1 unknown
  std::unique_ptr<natives::ThreadTable> threads_;
  VmLock lock_;
  std::atomic<bool> stopping_{false};
  uint64_t safe_point_limit_ = 0;
  uint64_t safe_points_ = 0;        // counted under the VM lock
  mutable std::mutex state_mutex_;  // guards failure_ and the sleepers' wake-up
  std::condition_variable stop_cv_;
  std::optional<FatalError> failure_;
  std::vector<TraceFrame> fault_trace_;
};

}  // namespace vm
