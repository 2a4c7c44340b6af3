// ZvThread (class 22). Method 1 makes a suspended VM thread for a target object and stores its
// table index in the thread object; method 2 starts it (once: a second start, or a start on an
// object that method 1 never saw, is ignored); method 3 sleeps without the VM lock.
#include "natives/zv_thread.h"

#include "heap/heap.h"
#include "natives/native_args.h"
#include "natives/thread_table.h"
#include "vm/stack.h"
#include "vm/vm.h"

namespace natives {

int32_t ZvThread::Invoke(uint8_t method_id) {
  switch (method_id) {
    case 1: {
      RequireArgs(*stack, 2);
      const vm::Word target = stack->Pop();
      const vm::Word thread_object = stack->Pop();
      heap->Resolve(thread_object);
      heap->CheckedPayload(thread_object);
      heap->Resolve(target);  // a target must be a reference
      const vm::Word index = vm->Threads().Create(*vm, target);
      StoreWord(heap->CheckedPayload(thread_object), index);
      break;
    }
    case 2: {
      RequireArgs(*stack, 1);
      const vm::Word thread_object = stack->Pop();
      heap->Resolve(thread_object);
      const vm::Word index = LoadWord(heap->CheckedPayload(thread_object));
      CVMThread* thread = vm->Threads().Find(index);
      if (thread && !vm->Stopping()) thread->Resume();
      break;
    }
    case 3: {  // T0 milliseconds, taken as an unsigned word; T1 is not used
      RequireArgs(*stack, 2);
      const vm::Word milliseconds = stack->Pop();
      stack->Pop();
      // Other threads' calls overwrite this shared instance's fields while the lock is let go.
      vm::CVM& machine = *vm;
      bool slept;
      {
        vm::VmUnlockScope unlocked(machine.Lock());
        slept = machine.SleepUnlessStopping(milliseconds);
      }
      if (!slept) throw vm::ThreadStop{};
      break;
    }
    default:
      break;
  }
  return 1;
}

}  // namespace natives
