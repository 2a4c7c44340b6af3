// NativeSet: the dispatcher behind invoke instructions whose operand names class id 16 or more.
// What each native class and method is lives in the native table (natives/native_table.h).
#pragma once

#include <cstdint>

#include "natives/native_table.h"
#include "vm/vm.h"

namespace natives {

class Device;

// The native methods of one run, working on that run's device. A reference with a row runs the
// row's function; another method of a known class runs that class's function for other methods
// (Object's raises "NATIVE: unknown method"); a class without a row is ignored.
class NativeSet final : public vm::NativeDispatcher {
 public:
  explicit NativeSet(Device& device) : device_(device) {}
  NativeSet(const NativeSet&) = delete;
  NativeSet& operator=(const NativeSet&) = delete;

  void Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) override;

 private:
  Device& device_;
};

}  // namespace natives
