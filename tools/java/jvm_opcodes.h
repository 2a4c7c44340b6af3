// The JVM instructions the Java converter reads, generated from the one table in jvm_opcodes.def:
// their names, operand layouts, lengths, control flow, families and stack effects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vm/opcodes.h"

namespace tools::java {

// How the bytes after a JVM opcode are laid out.
enum class JvmOperands : uint8_t {
  None,          // no operand
  S1,            // signed byte constant (bipush)
  S2,            // signed 16-bit constant (sipush)
  Pool1,         // constant pool index, one byte (ldc)
  Pool2,         // constant pool index, two bytes (ldc_w, ldc2_w)
  Local,         // local index, one byte
  Iinc,          // local index and signed byte increment
  Branch2,       // signed 16-bit offset from the opcode
  Branch4,       // signed 32-bit offset from the opcode
  TableSwitch,   // padding, default, low, high, offsets
  LookupSwitch,  // padding, default, pair count, (key, offset) pairs
  Member,        // field or method reference, two bytes
  Interface,     // method reference, argument count, a zero byte
  Dynamic,       // call site reference, two zero bytes
  ClassRef,      // class reference, two bytes
  ArrayType,     // primitive element type code, one byte
  MultiArray,    // class reference and dimension count
  Wide,          // the widened instruction and its 16-bit operands
};

// Whether execution may go on to the next instruction.
enum class JvmFlow : uint8_t { Next, Ends };

// The part of the translation that handles an instruction.
enum class JvmFamily : uint8_t {
  Constant,
  Local,
  Stack,
  Arithmetic,
  Conversion,
  Compare,
  Array,
  Branch,
  Switch,
  Return,
  Field,
  Invoke,
  Object,
  Monitor,
};

enum class JvmOp : uint8_t {
#define JVM(name, number, operands, flow, family, pops, pushes) name = number,
#include "java/jvm_opcodes.def"
#undef JVM
};

struct JvmOpInfo {
  std::string_view name;  // empty for numbers the JVM does not define
  JvmOperands operands = JvmOperands::None;
  JvmFlow flow = JvmFlow::Next;
  JvmFamily family = JvmFamily::Stack;
  int8_t pops = -1, pushes = -1;  // -1: not followed by the concatenation scan
};

// Bytes with the opcode; 0 where the length depends on the code (switches, wide).
constexpr size_t OperandLength(JvmOperands operands) {
  switch (operands) {
    case JvmOperands::None:
      return 1;
    case JvmOperands::S1:
    case JvmOperands::Pool1:
    case JvmOperands::Local:
    case JvmOperands::ArrayType:
      return 2;
    case JvmOperands::S2:
    case JvmOperands::Pool2:
    case JvmOperands::Iinc:
    case JvmOperands::Branch2:
    case JvmOperands::Member:
    case JvmOperands::ClassRef:
      return 3;
    case JvmOperands::MultiArray:
      return 4;
    case JvmOperands::Branch4:
    case JvmOperands::Interface:
    case JvmOperands::Dynamic:
      return 5;
    case JvmOperands::TableSwitch:
    case JvmOperands::LookupSwitch:
    case JvmOperands::Wide:
      return 0;
  }
  return 0;
}

namespace detail {
constexpr std::string_view JvmName(std::string_view s) {
  return (!s.empty() && s.back() == '_') ? s.substr(0, s.size() - 1) : s;
}
constexpr std::array<JvmOpInfo, 256> MakeJvmOpTable() {
  std::array<JvmOpInfo, 256> t{};
#define JVM(name, number, operands, flow, family, pops, pushes) \
  t[number] = JvmOpInfo{                                        \
      JvmName(#name), JvmOperands::operands, JvmFlow::flow, JvmFamily::family, pops, pushes};
#include "java/jvm_opcodes.def"
#undef JVM
  return t;
}
}  // namespace detail

// Indexed by opcode byte.
inline constexpr std::array<JvmOpInfo, 256> kJvmOpTable = detail::MakeJvmOpTable();

constexpr const JvmOpInfo& InfoOf(JvmOp op) {
  return kJvmOpTable[static_cast<uint8_t>(op)];
}
constexpr std::string_view NameOf(JvmOp op) {
  return InfoOf(op).name;
}

// Most instructions the runtime keeps under the JVM's own number and name: those are translated
// into themselves. The runtime leaves a few numbers unnamed ("op186"); every other row must agree.
namespace detail {
constexpr bool AgreesWithRuntime() {
  int rows = 0;
#define JVM(name, number, operands, flow, family, pops, pushes)                              \
  ++rows;                                                                                    \
  if (number < vm::kDispatchedOpcodes && !vm::kOpTable[number].mnemonic.starts_with("op") && \
      vm::kOpTable[number].mnemonic != JvmName(#name))                                       \
    return false;
#include "java/jvm_opcodes.def"
#undef JVM
  for (int k = 0; k < rows; ++k) {
    if (kJvmOpTable[static_cast<size_t>(k)].name.empty()) return false;  // numbered 0, 1, 2...
  }
  return true;
}
}  // namespace detail
static_assert(detail::AgreesWithRuntime(),
              "a JVM row's number names a different instruction in the runtime's table");

// The runtime instruction under the same number and name.
constexpr vm::Op SameVmOp(JvmOp op) {
  return static_cast<vm::Op>(op);
}

}  // namespace tools::java
