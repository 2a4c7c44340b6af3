// The native class table and the dispatcher behind invoke instructions that name a native class.
#include <array>
#include <mutex>

#include "natives/native.h"
#include "natives/zv_isl.h"
#include "natives/zv_print_stream.h"
#include "natives/zv_string_buffer.h"
#include "natives/zv_surface.h"
#include "natives/zv_thread.h"
#include "natives/zv_vector.h"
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

std::string_view NativeClassName(uint32_t class_id) {
  switch (class_id) {
    case kObjectClass:
      return "Object";
    case 18:
      return "ZvPrintStream";
    case 20:
      return "ZvStringBuffer";
    case 21:
      return "ZvVector";
    case 22:
      return "ZvThread";
    case 23:
      return "ZvISL";
    case 25:
      return "ZvSurface";
    default:
      return {};
  }
}

void RegisterStandardNatives() {
  static std::once_flag once;
  std::call_once(once, [] {
    static ZvPrintStream print_stream;
    static ZvStringBuffer string_buffer;
    static ZvVector vector;
    static ZvThread thread;
    static ZvSurface surface;
    static ZvISL system;
    for (CNative* native : std::initializer_list<CNative*>{&print_stream, &string_buffer, &vector,
                                                           &thread, &surface, &system}) {
      RegisterNative(native);
    }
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
