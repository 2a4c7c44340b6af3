// ZvThread (class 22). Method 1 makes a suspended VM thread for a target object and stores the
// word that names it in the thread object; method 2 starts it (once: a second start, or a start
// on an object that method 1 never saw, is ignored); method 3 sleeps, the other threads running
// meanwhile.
#include "natives/zv_thread.h"

#include "heap/heap.h"
#include "natives/device.h"
#include "natives/native_args.h"
#include "vm/stack.h"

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
      const vm::Word thread = device->CreateThread(target);
      StoreWord(heap->CheckedPayload(thread_object), thread);
      break;
    }
    case 2: {
      RequireArgs(*stack, 1);
      const vm::Word thread_object = stack->Pop();
      heap->Resolve(thread_object);
      device->StartThread(LoadWord(heap->CheckedPayload(thread_object)));
      break;
    }
    case 3: {  // T0 milliseconds, taken as an unsigned word; T1 is not used
      RequireArgs(*stack, 2);
      const vm::Word milliseconds = stack->Pop();
      stack->Pop();
      device->Sleep(milliseconds);
      break;
    }
    default:
      break;
  }
  return 1;
}

}  // namespace natives
