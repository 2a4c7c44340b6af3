// CNative: the base of the native classes that hosted programs reach through invoke
// instructions whose operand names class id 16 or more, and the table that dispatches to them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vm {
class CVM;
class CStack;
}  // namespace vm
namespace heap {
class CHeap;
}

namespace natives {

class CNative {
 public:
  explicit CNative(uint8_t class_id) : class_id_(class_id) {}
  virtual int32_t Invoke(uint8_t method_id) = 0;
  uint8_t ClassId() const { return class_id_; }

  // Set by the dispatcher before every call: the caller's heap, stack and VM instance.
  heap::CHeap* heap = nullptr;
  vm::CStack* stack = nullptr;
  vm::CVM* vm = nullptr;

 protected:
  ~CNative() = default;  // registered instances live until the process ends

 private:
  uint8_t class_id_;
};

constexpr int kNativeTableSize = 100;

// Stores the instance in the slot of its class id, replacing what was there.
bool RegisterNative(CNative* native);
// Registers the built-in native classes once; later calls do nothing.
void RegisterStandardNatives();
// The name of a native class id (16 and above), or empty.
std::string_view NativeClassName(uint32_t class_id);
// The interpreter's entry: class 16 is handled here (method 0 drops the receiver), everything
// else goes to Dispatch.
void CallNative(vm::CVM& vm, heap::CHeap& heap, vm::CStack& stack, uint16_t reference);
int32_t Dispatch(vm::CVM& vm, heap::CHeap& heap, vm::CStack& stack, uint16_t reference);

}  // namespace natives
