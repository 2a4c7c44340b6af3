// ZvISL: the system class (native class 23), the hosted program's window on the device: frames,
// coloured text, keys, stylus, clock, frame rate and persistent strings.
#pragma once

#include "natives/native.h"

namespace natives {

class ZvISL : public CNative {
 public:
  static constexpr uint8_t kClassId = 23;
  ZvISL() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
