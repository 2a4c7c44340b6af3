// ZvVector: the hosted program's growable list of value words (native class 21).
#pragma once

#include "natives/native.h"

namespace natives {

class ZvVector : public CNative {
 public:
  static constexpr uint8_t kClassId = 21;
  ZvVector() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
