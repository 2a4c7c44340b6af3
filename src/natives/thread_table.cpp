// Thread indexes, reaping of finished threads, and the stop at teardown.
#include "natives/thread_table.h"

#include "vm/errors.h"
#include "vm/vm.h"

namespace natives {
namespace {

// Index in bits 0..23 under a tag, so that the marker of a fresh native object or some other
// object's word is not taken for a thread.
constexpr vm::Word kTag = 0x54000000u;
constexpr vm::Word kTagMask = 0x7F000000u;
constexpr vm::Word kIndexMask = 0x00FFFFFFu;

}  // namespace

vm::Word ThreadTable::Create(vm::CVM& vm, vm::Word target) {
  // No thread is made once the run is stopping, so StopAll sees the table unchanged.
  if (vm.Stopping()) throw vm::ThreadStop{};
  for (auto& thread : threads_) {
    if (thread && thread->Finished()) thread.reset();
  }
  if (threads_.size() > kIndexMask) vm::RaiseText("FATAL ERROR: cannot start thread\n");
  threads_.push_back(std::make_unique<CVMThread>(vm, target));
  return kTag | static_cast<vm::Word>(threads_.size() - 1);
}

CVMThread* ThreadTable::Find(vm::Word word) const {
  if ((word & (kTagMask | 0x80000000u)) != kTag) return nullptr;
  const size_t index = word & kIndexMask;
  return index < threads_.size() ? threads_[index].get() : nullptr;
}

void ThreadTable::StopAll(vm::CVM& vm) {
  vm.RequestStop();
  // While the lock is let go the other threads run on to their safe points; none adds to the
  // table, since the stop request is already set.
  for (size_t i = 0; i < threads_.size(); ++i) {
    CVMThread* thread = threads_[i].get();
    if (!thread) continue;
    vm::VmUnlockScope unlocked(vm.Lock());
    thread->Join();
  }
}

}  // namespace natives
