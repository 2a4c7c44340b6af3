// The dispatcher behind invoke instructions that name a native class, and the methods that
// belong to no native class's file: Object's, and the ones that only drop their receiver or do
// nothing at all.
#include "natives/native.h"
#include "natives/native_table.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {

void NativeSet::Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) {
  const NativeClass* native_class = FindNativeClass(reference >> 8);
  if (native_class == nullptr) return;
  const NativeMethod* method = FindNative(reference);
  NativeCall call{vm.Heap(), stack, vm, device_, method};
  if (method != nullptr) {
    method->call(call);
  } else {
    native_class->other_methods(call);
  }
}

void DropReceiver(NativeCall& call) {
  call.stack.Pop();
}

void NoMethod(NativeCall&) {}

// Object has its constructor only; any other method is an error, raised before a word is taken.
void ObjectOther(NativeCall&) {
  vm::RaiseError(vm::ErrorIndex::kUnknownNativeMethod);
}

}  // namespace natives
