// A VM thread's body. It holds the VM lock for its whole run; the interpreter lets the lock go
// at safe points and the natives whenever they block, so the threads take turns. A fatal error
// is recorded in the VM instance, which stops every thread and ends the run; a stop request
// (teardown, or another thread's error) unwinds the thread quietly.
#include "natives/vm_thread.h"

#include <memory>
#include <string>

#include "heap/heap.h"
#include "natives/native_args.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/stack.h"
#include "vm/vm.h"

namespace natives {
namespace {

constexpr uint16_t kRunMethodKey = 0x1801;
constexpr size_t kLocalsProbeMethod = 3;

// Keeps a thread's stack among the collector's roots for a scope.
class RootStackScope {
 public:
  RootStackScope(heap::CHeap& heap, const vm::CStack& stack) : heap_(heap), stack_(stack) {
    heap_.AddRootWords(heap::RootWords::Of(stack_));
  }
  ~RootStackScope() { heap_.RemoveRootWords(&stack_); }
  RootStackScope(const RootStackScope&) = delete;
  RootStackScope& operator=(const RootStackScope&) = delete;

 private:
  heap::CHeap& heap_;
  const vm::CStack& stack_;
};

}  // namespace

CVMThread::CVMThread(vm::CVM& vm, vm::Word target) : vm_(vm), target_(target) {
  if (vm::IsHeapReference(target_)) vm_.Heap().Pin(target_ & vm::kPayloadMask);
}

CVMThread::~CVMThread() {
  Join();
}

void CVMThread::Run() {
  vm::VmLockScope hold(vm_.Lock());
  try {
    RunTarget();
  } catch (const vm::ThreadStop&) {
    // Torn down or stopped by another thread's error: nothing more to do.
  } catch (const vm::FatalError& error) {
    vm_.Fail(error);
  }
  finished_ = true;
}

void CVMThread::RunTarget() {
  if (vm_.Stopping()) return;  // resumed just before a teardown: never begins
  vm::ConsoleWrite("On thread begin----------------\n");
  auto stack = vm_.CreateStack();
  const vm::CImage& image = vm_.Image();
  const unsigned max_locals = image.MethodCount() > kLocalsProbeMethod
                                  ? static_cast<uint8_t>(image.Method(kLocalsProbeMethod).locals)
                                  : 0u;
  vm::ConsoleWrite("Max locals: " + std::to_string(max_locals) + "\n");

  // The target goes into word 0, where the run method finds it as local 0.
  heap::CHeap& heap = vm_.Heap();
  stack->Adjust(-1);
  stack->Push(target_);
  RootStackScope rooted(heap, *stack);
  if (vm::IsHeapReference(target_)) heap.Unpin(target_ & vm::kPayloadMask);

  heap.Resolve(target_);
  const vm::Word class_word = LoadWord(heap.CheckedPayload(target_)) & 0xFFFF;
  const auto method = image.InterfaceMethod(image.GroupFor(class_word), kRunMethodKey);
  if (!method) vm::RaiseError(vm::ErrorIndex::kInvalidImage);
  stack->Adjust(-1);
  vm::Execute(vm_, *stack, *method);
  vm::ConsoleWrite("On thread end----------------\n");
}

}  // namespace natives
