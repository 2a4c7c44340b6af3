// The VM threads of one run. A hosted thread object's one payload word holds a tagged index into
// this table, since a machine address does not fit into it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "natives/vm_thread.h"
#include "vm/value.h"

namespace vm {
class CVM;
}

namespace natives {

class ThreadTable {
 public:
  // A new, suspended thread for the target; returns the word for the thread object. Threads
  // that have finished are joined and dropped first; their indexes are not given out again, so
  // an old thread object can never start a newer thread.
  vm::Word Create(vm::CVM& vm, vm::Word target);
  // The thread a thread object's word names, or null for a word that names none (an object
  // that method 1 never saw, or a thread already dropped).
  CVMThread* Find(vm::Word word) const;
  // Stops every thread and waits for each to end. The caller holds the VM lock; it is let go
  // while a thread is waited for, so the thread can reach its next safe point.
  void StopAll(vm::CVM& vm);

 private:
  std::vector<std::unique_ptr<CVMThread>> threads_;
};

}  // namespace natives
