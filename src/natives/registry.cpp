// The dispatcher behind invoke instructions that name a native class, and the methods that
// belong to no native class's file: Object's, and the ones that only drop their receiver or do
// nothing at all.
#include "natives/native.h"
#include "natives/native_table.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {

namespace {

constexpr uint16_t kObjectConstructor = 0x1000;  // class 16, method 0

}  // namespace

void NativeSet::Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) {
  // Object's constructor runs for every object a program makes: it only drops the receiver.
  if (reference == kObjectConstructor) {
    stack.Pop();
    return;
  }
  // A method with a row is the common case: its class need not be looked up.
  if (const NativeMethod* method = FindNative(reference)) {
    NativeCall call{vm.Heap(), stack, vm, device_, method};
    method->call(call);
    return;
  }
  const NativeClass* native_class = FindNativeClass(reference >> 8);
  if (native_class == nullptr) return;
  NativeCall call{vm.Heap(), stack, vm, device_, nullptr};
  native_class->other_methods(call);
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
