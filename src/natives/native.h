// CNative: the base of the native classes that hosted programs reach through invoke
// instructions whose operand names class id 16 or more, and the set of them that one run
// dispatches to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "vm/vm.h"

namespace heap {
class CHeap;
}

namespace natives {

class Device;

class CNative {
 public:
  explicit CNative(uint8_t class_id) : class_id_(class_id) {}
  virtual ~CNative() = default;
  virtual int32_t Invoke(uint8_t method_id) = 0;
  uint8_t ClassId() const { return class_id_; }

  // Set by the dispatcher before every call: the caller's heap, stack and VM instance, and the
  // device of the run.
  heap::CHeap* heap = nullptr;
  vm::CStack* stack = nullptr;
  vm::CVM* vm = nullptr;
  Device* device = nullptr;

 private:
  uint8_t class_id_;
};

constexpr int kNativeTableSize = 100;

// The name of a native class id (16 and above), or empty.
std::string_view NativeClassName(uint32_t class_id);

// The built-in native classes of one run, each its own instance, working on that run's device.
// Class 16 is handled here (method 0 drops the receiver); a class without an instance is ignored.
class NativeSet final : public vm::NativeDispatcher {
 public:
  explicit NativeSet(Device& device);
  ~NativeSet();
  NativeSet(const NativeSet&) = delete;
  NativeSet& operator=(const NativeSet&) = delete;

  void Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) override;

 private:
  Device& device_;
  std::array<std::unique_ptr<CNative>, kNativeTableSize> table_;
};

}  // namespace natives
