// A method's converted code under construction. Branches and tableswitch entries name labels, so
// the converter can insert or drop bytes freely; Finish() writes the final offsets, and a
// tableswitch's padding is computed from its position when it is emitted.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "vm/opcodes.h"

namespace tools::java {

class CodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CodeBuffer {
 public:
  using Label = int;

  Label NewLabel();
  void Bind(Label label);

  void Emit(vm::Op op);
  void EmitU8(vm::Op op, uint8_t operand);
  void EmitU16(vm::Op op, uint16_t operand);
  void EmitBranch(vm::Op op, Label target);
  // Keys low..low + targets.size() - 1; low must be 0..65535 (the runtime reads the table's words
  // as unsigned 16-bit numbers). Jumps only forwards: a backward target goes through a goto
  // placed after the method's code.
  void EmitTableSwitch(Label fallback, int32_t low, const std::vector<Label>& targets);
  void EmitInterfaceCall(uint16_t key, uint8_t argument_words);

  size_t Size() const { return code_.size(); }
  // Resolves every label; throws CodeError when an offset does not fit.
  std::vector<uint8_t> Finish();

 private:
  struct Fixup {
    size_t at;    // where the offset is written
    size_t from;  // the address the offset counts from
    Label target;
    bool table_entry;  // a tableswitch word: unsigned, forwards only
  };
  void Put16(size_t at, uint16_t v);

  std::vector<uint8_t> code_;
  std::vector<long> labels_;  // bound position, or -1
  std::vector<Fixup> fixups_;
};

}  // namespace tools::java
