// A small bytecode builder for test images made in memory: named instructions, labels for
// branches, and the native calls the tests use most.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/image_writer.h"
#include "vm/opcodes.h"

namespace testing_support {

class Code {
 public:
  using Op = vm::Op;

  Code& op(Op o) {
    bytes_.push_back(static_cast<uint8_t>(o));
    return *this;
  }
  Code& u8(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  Code& op16(Op o, uint16_t operand) {
    return op(o).u8(static_cast<uint8_t>(operand >> 8)).u8(static_cast<uint8_t>(operand));
  }

  // An integer in the 32-bit form (bipush) when it fits a byte, else the 31-bit form (sipush).
  Code& push_int(int32_t v) {
    if (v >= -128 && v <= 127) return op(Op::bipush).u8(static_cast<uint8_t>(v));
    return op16(Op::sipush, static_cast<uint16_t>(v));
  }
  // sipush: the 31-bit form even for small negative numbers.
  Code& sipush(int16_t v) { return op16(Op::sipush, static_cast<uint16_t>(v)); }
  // The float a / b, made with i2f and fdiv.
  Code& push_ratio(int32_t a, int32_t b) {
    return push_int(a).op(Op::i2f).push_int(b).op(Op::i2f).op(Op::fdiv);
  }
  Code& ldc(uint8_t string) { return op(Op::ldc).u8(string); }
  Code& aload(uint8_t n) { return op(Op::aload).u8(n); }
  Code& astore(uint8_t n) { return op(Op::astore).u8(n); }
  Code& iinc(uint8_t n, int8_t by) { return op(Op::iinc).u8(n).u8(static_cast<uint8_t>(by)); }
  Code& getstatic(uint16_t n) { return op16(Op::getstatic, n); }
  Code& putstatic(uint16_t n) { return op16(Op::putstatic, n); }
  Code& getfield(uint16_t n) { return op16(Op::getfield, n); }
  Code& putfield(uint16_t n) { return op16(Op::putfield, n); }
  Code& invokestatic(uint16_t method) { return op16(Op::invokestatic, method); }

  // new, dup, the Object constructor: leaves one reference to a fresh object.
  Code& new_object(uint16_t class_word) {
    return op16(Op::new_, class_word).op(Op::dup).op16(Op::invokespecial, 0x1000);
  }
  // invokevirtual of native class c, method m.
  Code& native(uint8_t c, uint8_t m) { return op16(Op::invokevirtual, uint16_t(c << 8 | m)); }

  // Print stream calls for programs that keep a print stream in local 0: the word on top is
  // printed with method m (1 text, 2 integer, 3 character, each with a line end).
  Code& printer_to_local0() { return new_object(0x1200).astore(0); }
  Code& print_top(uint8_t m) { return aload(0).op(Op::swap).native(0x12, m); }

  Code& label(const std::string& name) {
    labels_[name] = bytes_.size();
    return *this;
  }
  // A branch instruction to a label defined before or after it.
  Code& branch(Op o, const std::string& target) {
    fixups_.emplace_back(bytes_.size(), target);
    return op16(o, 0);
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = bytes_;
    for (const auto& [at, target] : fixups_) {
      const auto offset = static_cast<int16_t>(labels_.at(target) - at);
      out[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8);
      out[at + 2] = static_cast<uint8_t>(offset);
    }
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::map<std::string, size_t> labels_;
  std::vector<std::pair<size_t, std::string>> fixups_;
};

// An image whose only class is 0 and whose main method (index 0) is the given code.
inline tools::ImageDef MainOnlyImage(const Code& main, int8_t locals,
                                     std::vector<std::string> strings = {}) {
  tools::ImageDef image;
  image.classes = {{0, 0}};
  tools::MethodDef method{.id = 0, .class_id = 0, .locals = locals};
  method.code = main.bytes();
  image.methods = {method};
  image.strings = std::move(strings);
  return image;
}

}  // namespace testing_support
