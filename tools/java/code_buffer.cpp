// Converted code with labels.
#include "java/code_buffer.h"

#include <string>

namespace tools::java {

// Builds one method's bytes in a single pass, letting jumps name places not yet reached. A label
// is an index into labels_, which holds -1 until Bind stores the current code size there. Jump
// emitters write a zero offset and queue a fixup; Finish then patches each one in code_, so labels
// in use must be bound before it runs.
CodeBuffer::Label CodeBuffer::NewLabel() {
  labels_.push_back(-1);
  return static_cast<Label>(labels_.size() - 1);
}

void CodeBuffer::Bind(Label label) {
  labels_.at(label) = static_cast<long>(code_.size());
}

void CodeBuffer::Emit(vm::Op op) {
  code_.push_back(static_cast<uint8_t>(op));
}

void CodeBuffer::EmitU8(vm::Op op, uint8_t operand) {
  Emit(op);
  code_.push_back(operand);
}

void CodeBuffer::EmitU16(vm::Op op, uint16_t operand) {
  Emit(op);
  code_.push_back(static_cast<uint8_t>(operand >> 8));
  code_.push_back(static_cast<uint8_t>(operand & 0xFF));
}

void CodeBuffer::EmitBranch(vm::Op op, Label target) {
  // Recorded before the opcode goes in: with 10 bytes of code, the offset counts from 10 and is
  // written at 11.
  fixups_.push_back({code_.size() + 1, code_.size(), target, false});
  EmitU16(op, 0);
}

void CodeBuffer::EmitTableSwitch(Label fallback, int32_t low, const std::vector<Label>& targets) {
  const size_t at = code_.size();
  // Computed in 64 bits so that a large low cannot overflow. A low of 65530 with 6 targets gives
  // 65535, the last key accepted.
  const int64_t high = int64_t{low} + static_cast<int64_t>(targets.size()) - 1;
  if (low < 0 || high > 0xFFFF || targets.empty()) throw CodeError("switch table out of range");
  Emit(vm::Op::tableswitch);
  // Method code starts on a multiple of 4, so the padding depends only on the position here.
  const size_t padding = 4 - at % 4;
  code_.insert(code_.end(), padding, 0);
  auto word = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      code_.push_back(static_cast<uint8_t>(v >> shift));
  };
  // Skipping two bytes aims the fixup at the low half of the big-endian word; the high half stays
  // zero.
  fixups_.push_back({code_.size() + 2, at, fallback, true});
  word(0);
  word(static_cast<uint32_t>(low));
  word(static_cast<uint32_t>(high));
  for (Label target : targets) {
    fixups_.push_back({code_.size() + 2, at, target, true});
    word(0);
  }
}

void CodeBuffer::EmitInterfaceCall(uint16_t key, uint8_t argument_words) {
  EmitU16(vm::Op::invokeinterface, key);
  code_.push_back(argument_words);
  code_.push_back(0);
}

void CodeBuffer::Put16(size_t at, uint16_t v) {
  code_[at] = static_cast<uint8_t>(v >> 8);
  code_[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

std::vector<uint8_t> CodeBuffer::Finish() {
  // Backward switch targets share one trampoline per label, placed after the code.
  std::vector<long> trampolines(labels_.size(), -1);
  const size_t count = fixups_.size();
  for (size_t i = 0; i < count; ++i) {
    // This reference stays valid because the trampoline below uses EmitU16, which leaves fixups_
    // alone; EmitBranch could reallocate it.
    Fixup& f = fixups_[i];
    const long target = labels_.at(f.target);
    if (target < 0) throw CodeError("branch to an unbound label");
    long delta = target - static_cast<long>(f.from);
    if (f.table_entry) {
      if (delta < 0) {
        // With a switch at 100, its target at 40 and code ending at 300, the goto at 300 jumps by
        // -260 and the entry holds 200.
        if (trampolines[f.target] < 0) {
          trampolines[f.target] = static_cast<long>(code_.size());
          const long from = static_cast<long>(code_.size());
          EmitU16(vm::Op::goto_, 0);
          const long back = target - from;
          // Only the lower bound matters, since the goto lies after the switch and the target
          // before it.
          if (back < -32768)
            throw CodeError("method too large: a branch does not reach its target");
          Put16(static_cast<size_t>(from) + 1, static_cast<uint16_t>(back));
        }
        delta = trampolines[f.target] - static_cast<long>(f.from);
      }
      if (delta > 0xFFFF) throw CodeError("method too large: a switch does not reach its target");
    } else if (delta < -32768 || delta > 32767) {
      throw CodeError("method too large: a branch does not reach its target");
    }
    Put16(f.at, static_cast<uint16_t>(delta));
  }
  return code_;
}

}  // namespace tools::java
