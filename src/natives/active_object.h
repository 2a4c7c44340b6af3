// KernelLib::CActiveObject: the base of every object that owns an OS thread.
#pragma once

#include <mutex>
#include <thread>

namespace KernelLib {

// The thread is created suspended: the object stands for it from construction, but it runs only
// once Resume is called. It then calls OnStart and Run on the object and ends.
class CActiveObject {
 public:
  CActiveObject() = default;
  // Waits for a resumed thread to end. A class whose Run uses its own members joins in its own
  // destructor, before those members go.
  virtual ~CActiveObject();
  CActiveObject(const CActiveObject&) = delete;
  CActiveObject& operator=(const CActiveObject&) = delete;

  // Starts the thread; false when it had been resumed before (nothing happens then). Raises
  // "FATAL ERROR: cannot start thread\n" when the platform has no thread to give.
  bool Resume();
  // Waits until the thread has ended; returns at once for a thread that never ran.
  void Join();

 protected:
  virtual void OnStart() {}
  virtual void Run() = 0;

 private:
  std::mutex mutex_;
  std::thread thread_;
  bool resumed_ = false;
};

}  // namespace KernelLib
