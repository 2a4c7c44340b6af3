// CVMThread: an active object that runs one hosted object's run method on a stack of its own.
#pragma once

#include <atomic>

#include "natives/active_object.h"
#include "vm/value.h"

namespace vm {
class CVM;
}

namespace natives {

class CVMThread : public KernelLib::CActiveObject {
 public:
  // The target, if a heap object, is pinned until the thread has it on its own stack.
  CVMThread(vm::CVM& vm, vm::Word target);
  ~CVMThread() override;

  // Set as the thread's last step; read under the VM lock.
  bool Finished() const { return finished_.load(); }

 private:
  void Run() override;
  void RunTarget();

  vm::CVM& vm_;
  vm::Word target_;
  std::atomic<bool> finished_{false};
};

}  // namespace natives
