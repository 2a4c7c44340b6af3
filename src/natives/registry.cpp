// The native class table and the dispatcher behind invoke instructions that name a native class.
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

constexpr uint8_t kObjectClass = 16;

}  // namespace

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

NativeSet::NativeSet(Device& device) : device_(device) {
  std::unique_ptr<CNative> natives[] = {
      std::make_unique<ZvPrintStream>(), std::make_unique<ZvStringBuffer>(),
      std::make_unique<ZvVector>(),      std::make_unique<ZvThread>(),
      std::make_unique<ZvSurface>(),     std::make_unique<ZvISL>(),
  };
  for (auto& native : natives) {
    const uint8_t id = native->ClassId();
    table_[id] = std::move(native);
  }
}

NativeSet::~NativeSet() = default;

void NativeSet::Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) {
  const unsigned class_id = reference >> 8;
  if (class_id == kObjectClass) {
    // Object's constructor: the receiver goes, nothing else happens.
    if ((reference & 0xFF) != 0) vm::RaiseError(vm::ErrorIndex::kUnknownNativeMethod);
    stack.Pop();
    return;
  }
  if (class_id >= kNativeTableSize || table_[class_id] == nullptr) return;
  CNative& native = *table_[class_id];
  native.heap = &vm.Heap();
  native.stack = &stack;
  native.vm = &vm;
  native.device = &device_;
  native.Invoke(static_cast<uint8_t>(reference & 0xFF));
}

}  // namespace natives
