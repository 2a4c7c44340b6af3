// Suspended creation, resumption and joining of an active object's thread.
#include "natives/active_object.h"

#include <system_error>

#include "vm/errors.h"

namespace KernelLib {

CActiveObject::~CActiveObject() {
  Join();
}

bool CActiveObject::Resume() {
  std::lock_guard lock(mutex_);
  if (resumed_) return false;
  // Set before the thread exists, so a failed start also counts: later calls return false.
  resumed_ = true;
  try {
    thread_ = std::thread([this] {
      OnStart();
      Run();
    });
  } catch (const std::system_error&) {
    vm::RaiseText("FATAL ERROR: cannot start thread\n");
  }
  return true;
}

void CActiveObject::Join() {
  std::thread running;
  {
    std::lock_guard lock(mutex_);
    // Taken under the lock but joined outside it, so a Resume called meanwhile need not wait for
    // the thread to end.
    running = std::move(thread_);
  }
  if (running.joinable()) running.join();
}

}  // namespace KernelLib
