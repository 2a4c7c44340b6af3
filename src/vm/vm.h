// CVM: one run of a hosted program: static-field table, main stack, heap and image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "heap/heap.h"
#include "vm/errors.h"
#include "vm/image.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace vm {

class CVM;

// Native methods: invoke instructions whose operand names class 16 or more go to the dispatcher
// that the VM's owner installs.
class NativeDispatcher {
 public:
  virtual void Call(CVM& vm, CStack& stack, uint16_t reference) = 0;

 protected:
  ~NativeDispatcher() = default;
};

class CVM {
 public:
  static constexpr uint32_t kStaticWords = 65535;

  explicit CVM(NativeDispatcher* natives = nullptr);
  ~CVM();
  CVM(const CVM&) = delete;
  CVM& operator=(const CVM&) = delete;

  // Copies and loads the image, builds the statics, the main stack and the heap; the stack holds
  // the image's reserved words. The class initialisers and main are the owner's to run
  // (ClassInitializers, Execute). A fatal error releases what Start built before it goes on.
  void Start(const uint8_t* bytes, size_t size);
  // The methods that initialise classes, in the order they run before main.
  std::vector<uint16_t> ClassInitializers() const;
  // Releases the memory of the run.
  void Teardown();

  // The VM's part of a saved state, taken between steps (no method running): the static fields,
  // the main stack, the heap and the safe point count. The image is not in it: a state is loaded
  // into a VM started from the same image. A load that fails leaves the reader failed and the VM
  // to be torn down.
  void SaveState(StateWriter& out) const;
  void LoadState(StateReader& in, const heap::CHeap::ReleaseHook& watch_hook);

  Word GetStatic(uint32_t n) const { return statics_[n]; }
  void SetStatic(uint32_t n, Word w) {
    statics_[n] = w;
    if (n >= statics_used_) statics_used_ = n + 1;
  }
  // The method that class_id (or its nearest superclass) offers for method_id; a chain without
  // one, or with a cycle, raises "IMAGE: not a valid program image".
  uint16_t FindVirtual(uint32_t class_id, uint32_t method_id);
  // FindVirtual's answers so far, [class id * VirtualStride() + method id], -1 where not yet
  // known: 16 classes by 256 method ids on the device, an extended image's classes by its
  // method ids.
  const int16_t* VirtualCache() const { return virtual_cache_.get(); }
  uint32_t VirtualClasses() const { return virtual_classes_; }
  uint32_t VirtualStride() const { return virtual_stride_; }

  // How the collector scans a stack of this run: by tag, or, for a Java-model image whose
  // number words may look like references, frame by frame by the slot maps.
  heap::RootWords StackRoots(const CStack& stack) const;

  // A stack for a VM thread, with the guard the loaded image needs.
  std::unique_ptr<CStack> CreateStack() const {
    return std::make_unique<CStack>(CStack::GuardWordsFor(image_.Size()));
  }
  // Methods run from the top of a stack get no arguments: their locals start as null, not as
  // what an earlier method left above the top (a stale reference would name a freed chunk).
  static void ClearLocalsAbove(CStack& stack, int locals);

  CImage& Image() { return image_; }
  heap::CHeap& Heap() { return *heap_; }
  CStack& MainStack() { return *main_stack_; }
  bool Started() const { return heap_ != nullptr; }
  // Given to the heap as soon as Start makes it.
  void SetHeapListener(heap::CHeap::Listener listener) { heap_listener_ = std::move(listener); }

  void CallNative(CStack& stack, uint16_t reference) {
    // A VM without natives (a bare test run) ignores them, as the dispatcher ignores unknown
    // classes.
    if (natives_ != nullptr) natives_->Call(*this, stack, reference);
  }

  // The run's console (what the program prints); nothing is written before one is set.
  using ConsoleSink = std::function<void(std::string_view)>;
  void SetConsole(ConsoleSink sink) { console_ = std::move(sink); }
  void Console(std::string_view text) {
    if (console_) console_(text);
  }

  // Called by the interpreter every few thousand calls, returns and backward branches: true when
  // the running thread must pause there (its turn is over, or the run is stopping).
  bool SafePoint() {
    ++safe_points_;
    if (safe_point_limit_ != 0 && safe_points_ >= safe_point_limit_) stopping_ = true;
    return stopping_ || safe_points_ >= pause_at_;
  }
  // The running thread pauses at the safe point where the count reaches this value.
  void PauseAtSafePoint(uint64_t count) { pause_at_ = count; }
  uint64_t SafePoints() const { return safe_points_; }
  // A native asks its thread to pause as soon as it returns (a sleep, a frame to show).
  void RequestPause() { pause_requested_ = true; }
  bool PauseRequested() const { return pause_requested_; }
  void ClearPauseRequest() { pause_requested_ = false; }

  bool Stopping() const { return stopping_; }
  // Stops the run once all its threads together have passed this many safe points (0: never),
  // so a harness can run any program for a bounded time.
  void SetSafePointLimit(uint64_t limit) { safe_point_limit_ = limit; }
  // No thread runs on after its next safe point.
  void RequestStop() { stopping_ = true; }

  // Records a fatal error of any thread and stops the run; the first error is the one reported.
  void Fail(const FatalError& error);
  std::optional<FatalError> Failure() const { return failure_; }
  // Where the first fatal error struck: the failing method and offset first, then its callers
  // (at most kMaxTraceFrames). The interpreter notes it as the error leaves.
  struct TraceFrame {
    uint32_t method;
    uint32_t offset;  // from the method's first instruction
  };
  static constexpr size_t kMaxTraceFrames = 16;
  void NoteFaultTrace(std::vector<TraceFrame> frames);
  std::vector<TraceFrame> FaultTrace() const { return fault_trace_; }

 private:
  void Release();

  NativeDispatcher* natives_;
  ConsoleSink console_;
  std::unique_ptr<Word[]> statics_;
  uint32_t statics_used_ = 0;
  std::unique_ptr<CStack> main_stack_;
  std::unique_ptr<heap::CHeap> heap_;
  heap::CHeap::Listener heap_listener_;
  CImage image_;
  std::unique_ptr<int16_t[]> virtual_cache_;  // [class id * stride + method id], -1 unknown
  uint32_t virtual_classes_ = 16;
  uint32_t virtual_stride_ = 256;
  bool stopping_ = false;
  bool pause_requested_ = false;
  uint64_t safe_point_limit_ = 0;
  uint64_t safe_points_ = 0;
  uint64_t pause_at_ = UINT64_MAX;
  std::optional<FatalError> failure_;
  std::vector<TraceFrame> fault_trace_;
};

}  // namespace vm
