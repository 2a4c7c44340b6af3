// ZvThread: the hosted program's threads: create one for an object, start it, sleep (native
// class 22).
#pragma once

#include "natives/native.h"

namespace natives {

class ZvThread : public CNative {
 public:
  static constexpr uint8_t kClassId = 22;
  ZvThread() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
