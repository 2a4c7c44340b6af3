// ZvPrintStream: the hosted program's print output (native class 18).
#pragma once

#include "natives/native.h"

namespace natives {

class ZvPrintStream : public CNative {
 public:
  static constexpr uint8_t kClassId = 18;
  ZvPrintStream() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;
};

}  // namespace natives
