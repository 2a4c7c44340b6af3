// ZvStringBuffer: texts made, concatenated, read and measured by the hosted program (native
// class 20).
#pragma once

#include "natives/native.h"

namespace natives {

class ZvStringBuffer : public CNative {
 public:
  static constexpr uint8_t kClassId = 20;
  ZvStringBuffer() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
