// The native class table and the dispatcher behind invoke instructions that name a native class.
#include <array>
#include <mutex>

#include "natives/native.h"
#include "natives/zv_print_stream.h"
#include "natives/zv_surface.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

std::array<CNative*, kNativeTableSize>& Table() {
  static std::array<CNative*, kNativeTableSize> table{};
  return table;
}

constexpr uint8_t kObjectClass = 16;

}  // namespace

bool RegisterNative(CNative* native) {
  Table()[native->ClassId()] = native;
  return true;
}

void RegisterStandardNatives() {
  static std::once_flag once;
  std::call_once(once, [] {
    static ZvPrintStream print_stream;
    RegisterNative(&print_stream);
    static ZvSurface surface;
    RegisterNative(&surface);
  });
}

void CallNative(vm::CVM& vm, heap::CHeap& heap, vm::CStack& stack, uint16_t reference) {
  if ((reference >> 8) == kObjectClass) {
    // Object's constructor: the receiver goes, nothing else happens.
    if ((reference & 0xFF) != 0) vm::RaiseError(vm::ErrorIndex::kUnknownNativeMethod);
    stack.Pop();
  }
  Dispatch(vm, heap, stack, reference);
}

int32_t Dispatch(vm::CVM& vm, heap::CHeap& heap, vm::CStack& stack, uint16_t reference) {
  const unsigned class_id = reference >> 8;
  if (class_id >= kNativeTableSize || Table()[class_id] == nullptr) return 0;
  CNative* native = Table()[class_id];
  native->heap = &heap;
  native->stack = &stack;
  native->vm = &vm;
  return native->Invoke(static_cast<uint8_t>(reference & 0xFF));
}

}  // namespace natives
