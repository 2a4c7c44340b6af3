// The VM instance: start, run, teardown, and virtual method lookup.
#include "vm/vm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vm/errors.h"

namespace vm {
namespace {

constexpr uint32_t kHeapAreaSize = 65520;
constexpr int kMaxClassChain = 16;

bool GcStressRequested() {
  const char* v = std::getenv("ZORVIK_GC_STRESS");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace

CVM::CVM(NativeDispatcher* natives) : natives_(natives) {}
CVM::~CVM() = default;

void CVM::ClearLocalsAbove(CStack& stack, int locals) {
  Word* first = stack.TopAddress() + 1;
  for (int i = 0; i < locals; ++i)
    first[i] = 0;
}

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
  } catch (...) {
    Release();
    throw;
  }
}

std::vector<uint16_t> CVM::ClassInitializers() const {
  std::vector<uint16_t> methods;
  for (size_t m = 0; m < image_.MethodCount(); ++m) {
    if (image_.Method(m).flags & 1) methods.push_back(static_cast<uint16_t>(m));
  }
  return methods;
}

void CVM::SaveState(StateWriter& out) const {
  out.U32(statics_used_);
  out.Raw(statics_.get(), size_t{statics_used_} * sizeof(Word));
  main_stack_->SaveState(out);
  heap_->SaveState(out);
  out.U64(safe_points_);
}

void CVM::LoadState(StateReader& in, const heap::CHeap::ReleaseHook& watch_hook) {
  const uint32_t used = in.U32();
  if (used > kStaticWords) {
    in.Fail("more static fields than there can be");
    return;
  }
  std::fill_n(statics_.get(), kStaticWords, Word{0});
  in.Raw(statics_.get(), size_t{used} * sizeof(Word));
  statics_used_ = used;
  main_stack_->LoadState(in);
  heap_->LoadState(in, watch_hook);
  safe_points_ = in.U64();
  pause_at_ = UINT64_MAX;
  pause_requested_ = false;
}

void CVM::Teardown() {
  Release();
}

void CVM::Release() {
  image_.Release();
  heap_.reset();
  main_stack_.reset();
}

void CVM::Fail(const FatalError& error) {
  if (!failure_) failure_ = error;
  RequestStop();
}

void CVM::NoteFaultTrace(std::vector<TraceFrame> frames) {
  if (fault_trace_.empty() && !failure_) fault_trace_ = std::move(frames);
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
