// ZvThread (class 22). The constructor makes a suspended VM thread for a target object and
// stores the word that names it in the thread object; start lets it run (once: a second start,
// or a start on an object that the constructor never saw, is ignored); sleep lets the other
// threads run meanwhile.
#include "heap/heap.h"
#include "natives/device.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/stack.h"

namespace natives {

void ThreadInit(NativeCall& call) {
  RequireArgs(call);
  heap::CHeap& heap = call.heap;
  const vm::Word target = call.stack.Pop();
  const vm::Word thread_object = call.stack.Pop();
  heap.Resolve(thread_object);
  heap.CheckedPayload(thread_object);
  heap.Resolve(target);  // a target must be a reference
  const vm::Word thread = call.device.CreateThread(target);
  StoreWord(heap.CheckedPayload(thread_object), thread);
}

void ThreadStart(NativeCall& call) {
  RequireArgs(call);
  const vm::Word thread_object = call.stack.Pop();
  call.heap.Resolve(thread_object);
  call.device.StartThread(LoadWord(call.heap.CheckedPayload(thread_object)));
}

// T0 milliseconds, taken as an unsigned word; T1 is not used.
void ThreadSleep(NativeCall& call) {
  RequireArgs(call);
  const vm::Word milliseconds = call.stack.Pop();
  call.stack.Pop();
  call.device.Sleep(milliseconds);
}

}  // namespace natives
