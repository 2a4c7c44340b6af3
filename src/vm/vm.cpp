// The VM instance: start, run, teardown, and virtual method lookup.
#include "vm/vm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vm/errors.h"
#include "vm/interpreter.h"

namespace vm {
namespace {

constexpr size_t kMaxClassChain = 16;

bool GcStressRequested() {
  const char* v = std::getenv("ZORVIK_GC_STRESS");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The references of a Java-model stack, frame by frame from the one running: each frame's
// words by the slot map of the instruction it stands at (a caller's: the one after its invoke,
// up to the callee's first argument), words a native pushed beyond its map, and the words below
// the first frame by their tag. A frame whose header or map does not fit sends everything below
// it to the tag as well: a damaged stack is never read outside its storage.
void StackReferences(const void* owner, const void* data, void* context,
                     heap::RootWords::Take take) {
  const CStack& stack = *static_cast<const CStack*>(owner);
  const CImage& image = *static_cast<const CImage*>(data);
  const Word* const base = stack.Base();
  const size_t used = stack.UsedWords();
  if (used == 0) return;
  const auto offer = [&](const Word* p) {
    if (IsHeapReference(*p)) take(context, *p, static_cast<size_t>(p - base));
  };
  const Word* top = base + used - 1;  // the frame's last word
  const FramePoint& point = stack.Running();
  const uint8_t* pc = point.pc;
  uint32_t method = point.current;
  const Word* locals = point.locals;
  const Word* const floor = stack.Floor();
  const uint8_t* const data_start = image.Data();
  while (pc != nullptr) {
    if (method >= image.MethodCount() || !image.Contains(pc) || locals < base || locals > top + 1) {
      break;
    }
    const MethodInfo& info = image.Method(method);
    const uint8_t* const code = data_start + info.code;
    SlotMap map;
    if (pc < code || !image.Slots().Find(method, static_cast<uint32_t>(pc - code), &map)) break;
    const Word* const header = locals + info.locals;
    const bool first_frame = header - 1 == floor;
    for (uint32_t i = 0; i < map.locals && locals + i <= top; ++i) {
      if (map.Reference(i)) offer(locals + i);
    }
    const Word* const operands = header + (first_frame ? 1 : 4);
    for (const Word* p = operands; p <= top; ++p) {
      const auto word = static_cast<uint32_t>(map.locals + (p - operands));
      if (word >= map.words || map.Reference(word)) offer(p);
    }
    if (first_frame) {
      top = locals - 1;
      pc = nullptr;
      break;
    }
    if (header + 3 > top || header[3] != kFrameMarker || header[1] >= image.MethodCount()) break;
    const ptrdiff_t distance = static_cast<int32_t>(header[2]);
    if (distance < 0 || locals - 1 - distance < base) break;
    const MethodInfo& caller = image.Method(header[1]);
    pc = data_start + caller.entry + header[0] + 3;
    method = header[1];
    top = locals - 1;
    locals = locals - 1 - distance;
  }
  for (const Word* p = base; p <= top; ++p)
    offer(p);
}

}  // namespace

heap::RootWords CVM::StackRoots(const CStack& stack) const {
  heap::RootWords roots = heap::RootWords::Of(stack);
  if (image_.Numbers() == NumberModel::kJava) {
    roots.references = &StackReferences;
    roots.data = &image_;
  }
  return roots;
}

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
  try {
    image_.Load(bytes, size);
    // The device's heap, or the larger one an extended image asks for.
    heap_ = std::make_unique<heap::CHeap>(image_.HeapBytes());
    main_stack_ = CreateStack();
    heap_->SetImageTexts(heap::ImageTexts::Of(image_));
    heap_->AddRootWords(StackRoots(*main_stack_));
    heap_->SetStaticRoots(statics_.get(), &statics_used_);
    if (image_.Numbers() == NumberModel::kJava) {
      heap_->SetReferenceLayout({&image_.Java().static_references, image_.Java().field_references});
    }
    heap_->SetStress(GcStressRequested());
    heap_->SetListener(heap_listener_);
    // The device's 16 classes by 256 method ids; an extended image's classes by its method ids.
    virtual_classes_ = 16;
    virtual_stride_ = 256;
    if (image_.Form() == ImageForm::kExtended) {
      virtual_classes_ = static_cast<uint32_t>(image_.ClassCount());
      virtual_stride_ = 1;
      for (size_t m = 0; m < image_.MethodCount(); ++m)
        virtual_stride_ = std::max<uint32_t>(virtual_stride_, image_.Method(m).id + 1u);
    }
    const size_t entries = size_t{virtual_classes_} * virtual_stride_;
    virtual_cache_.reset(new int16_t[entries]);
    std::fill_n(virtual_cache_.get(), entries, int16_t{-1});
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

uint16_t CVM::FindVirtual(uint32_t class_id, uint32_t method_id) {
  if (class_id >= virtual_classes_ || method_id >= virtual_stride_) {
    RaiseError(ErrorIndex::kInvalidImage);
  }
  int16_t& cached = virtual_cache_[class_id * virtual_stride_ + method_id];
  if (cached >= 0) return static_cast<uint16_t>(cached);
  uint32_t c = class_id;
  // A chain longer than the class table has a cycle.
  const size_t chain = std::max(kMaxClassChain, image_.ClassCount());
  for (size_t step = 0; step <= chain; ++step) {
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
