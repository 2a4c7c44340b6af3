// The VM instance: start, run, teardown, and virtual method lookup.
#include "vm/vm.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "natives/thread_table.h"
#include "vm/errors.h"
#include "vm/interpreter.h"

namespace vm {
namespace {

constexpr uint32_t kHeapAreaSize = 65520;
constexpr int kMaxClassChain = 16;

bool GcStressRequested() {
  const char* v = std::getenv("ZORVIK_GC_STRESS");
  return v && *v && std::strcmp(v, "0") != 0;
}

// Methods run from here get no arguments: all their locals start as null, not as what an earlier
// method left above the top of the stack (a stale reference would name a freed chunk).
void ClearLocals(CStack& stack, int locals) {
  Word* first = stack.TopAddress() + 1;
  for (int i = 0; i < locals; ++i)
    first[i] = 0;
}

}  // namespace

CVM::CVM(natives::Host* host) : host_(host) {}
CVM::~CVM() = default;

void CVM::Start(const uint8_t* bytes, size_t size) {
  statics_.reset(new Word[kStaticWords]());
  statics_used_ = 0;
  heap_ = std::make_unique<heap::CHeap>(kHeapAreaSize);
  try {
    image_.Load(bytes, size);
    main_stack_ = CreateStack();
    heap_->SetImageTexts(heap::ImageTexts::Of(image_));
    heap_->AddRootWords(heap::RootWords::Of(*main_stack_));
    heap_->SetStaticRoots(statics_.get(), &statics_used_);
    heap_->SetStress(GcStressRequested());
    heap_->SetListener(heap_listener_);
    virtual_cache_.reset(new int16_t[16 * 256]);
    std::fill_n(virtual_cache_.get(), 16 * 256, int16_t{-1});
    main_stack_->Adjust(image_.ReservedWords());
    for (size_t m = 0; m < image_.MethodCount(); ++m) {
      if (image_.Method(m).flags & 1) {
        ClearLocals(*main_stack_, image_.Method(m).locals);
        Execute(*this, *main_stack_, static_cast<uint16_t>(m));
      }
    }
  } catch (...) {
    Release();
    throw;
  }
}

void CVM::RunMain() {
  ClearLocals(*main_stack_, image_.Method(image_.MainMethod()).locals);
  Execute(*this, *main_stack_, image_.MainMethod());
}

void CVM::Teardown() {
  Release();
}

void CVM::Release() {
  // The threads go first: they may run until their next safe point.
  if (threads_) {
    threads_->StopAll(*this);
    threads_.reset();
  }
  image_.Release();
  heap_.reset();
  main_stack_.reset();
}

void CVM::RequestStop() {
  {
    std::lock_guard lock(state_mutex_);
    stopping_.store(true, std::memory_order_relaxed);
  }
  stop_cv_.notify_all();
}

bool CVM::SleepUnlessStopping(uint32_t milliseconds) {
  std::unique_lock lock(state_mutex_);
  return !stop_cv_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return Stopping(); });
}

natives::ThreadTable& CVM::Threads() {
  if (!threads_) threads_ = std::make_unique<natives::ThreadTable>();
  return *threads_;
}

void CVM::Fail(const FatalError& error) {
  {
    std::lock_guard lock(state_mutex_);
    if (!failure_) failure_ = error;
  }
  RequestStop();
}

void CVM::NoteFaultTrace(std::vector<TraceFrame> frames) {
  std::lock_guard lock(state_mutex_);
  if (fault_trace_.empty() && !failure_) fault_trace_ = std::move(frames);
}

std::vector<CVM::TraceFrame> CVM::FaultTrace() const {
  std::lock_guard lock(state_mutex_);
  return fault_trace_;
}

std::optional<FatalError> CVM::Failure() const {
  std::lock_guard lock(state_mutex_);
  return failure_;
}

uint16_t CVM::FindVirtual(uint8_t class_id, uint8_t method_id) {
  if (class_id > 15) RaiseError(ErrorIndex::kInvalidImage);
  int16_t& cached = virtual_cache_[class_id * 256 + method_id];
  if (cached >= 0) return static_cast<uint16_t>(cached);
  uint32_t c = class_id;
  for (int step = 0; step <= kMaxClassChain; ++step) {
    for (size_t m = 0; m < image_.MethodCount(); ++m) {
      const MethodInfo& info = image_.Method(m);
      if (info.class_id == c && info.id == method_id) {
        cached = static_cast<int16_t>(m);
        return static_cast<uint16_t>(m);
      }
    }
    auto info = image_.Class(c);
    if (!info) break;
    c = info->superclass;
  }
  RaiseError(ErrorIndex::kInvalidImage);
}

}  // namespace vm
