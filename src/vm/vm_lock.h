// The one VM lock. A VM thread holds it while it executes instructions or a native operation and
// lets it go at safe points and whenever it blocks. Hand-over is first come, first served, so a
// busy thread cannot starve the others.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vm {

class VmLock {
 public:
  void Acquire() {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = next_ticket_++;
    cv_.wait(lock, [&] { return serving_ == ticket; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      ++serving_;
    }
    cv_.notify_all();
  }
  // True while another thread waits for its turn; read without the mutex as a hint only.
  bool HasWaiters() {
    std::lock_guard lock(mutex_);
    return next_ticket_ > serving_ + 1;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t next_ticket_ = 0;
  uint64_t serving_ = 0;
};

// Holds the VM lock for a scope.
class VmLockScope {
 public:
  explicit VmLockScope(VmLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~VmLockScope() { lock_.Release(); }
  VmLockScope(const VmLockScope&) = delete;
  VmLockScope& operator=(const VmLockScope&) = delete;

 private:
  VmLock& lock_;
};

// Lets the VM lock go for a scope in which the thread blocks (sleep, a message box, a frame
// waiting to be shown); no heap address may be held across it.
class VmUnlockScope {
 public:
  explicit VmUnlockScope(VmLock& lock) : lock_(lock) { lock_.Release(); }
  ~VmUnlockScope() { lock_.Acquire(); }
  VmUnlockScope(const VmUnlockScope&) = delete;
  VmUnlockScope& operator=(const VmUnlockScope&) = delete;

 private:
  VmLock& lock_;
};

}  // namespace vm
