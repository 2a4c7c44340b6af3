// ZvSurface: the hosted program's sprites (native class 25), loaded from BMP files or resource
// entries, moved, drawn, keyed and hit-tested.
#pragma once

#include <cstddef>
#include <cstdint>

#include "natives/native.h"

namespace natives {

class ZvSurface : public CNative {
 public:
  static constexpr uint8_t kClassId = 25;
  ZvSurface() : CNative(kClassId) {}
  int32_t Invoke(uint8_t method_id) override;

  // The most surface records held at once since the process started (the table's slots), and
  // the records released (an object collected or loaded again, or the run's heap gone).
  static size_t RecordSlotCount();
  static uint64_t ReleasedRecordCount();
};

}  // namespace natives
