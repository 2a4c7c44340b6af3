// ZvSurface: the hosted program's sprites (native class 25), loaded from BMP files or resource
// entries, moved, drawn, keyed and hit-tested.
#pragma once

#include "natives/native.h"

namespace natives {

class ZvSurface : public CNative {
 public:
  static constexpr uint8_t kClassId = 25;
  ZvSurface() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
