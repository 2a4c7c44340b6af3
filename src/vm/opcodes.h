// Opcode numbers, lengths and operand kinds, generated from the one table in opcodes.def.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vm {

// How an instruction's operand bytes are read.
enum class OperandKind : uint8_t {
  None,         // no operand
  S8,           // signed byte constant (bipush)
  S16,          // signed 16-bit constant (sipush)
  Str8,         // string number, signed byte (ldc)
  Str16,        // string number, signed 16-bit (ldc_w, ldc2_w)
  Local,        // local index, signed byte
  LocalInc,     // local index and signed byte increment (iinc)
  Branch,       // signed 16-bit offset from the branch's own opcode byte
  Switch,       // tableswitch: padding, default, low, high, offsets
  Static,       // static-field index, unsigned 16-bit
  Field,        // field index, signed 16-bit
  Method,       // method index, or a native reference when the high byte is 16 or more
  Interface,    // interface key (16-bit), argument word count, one byte not read
  Class,        // class word of new, signed 16-bit
  ClassWord,    // class word, unsigned 16-bit (anewarray, checkcast)
  ArrayType,    // newarray type code, unsigned byte
  Unsupported,  // raises the unsupported-opcode error
};

enum class Op : uint8_t {
#define OP(name, number, length, kind, meaning) name = number,
#include "vm/opcodes.def"
#undef OP
};

struct OpInfo {
  std::string_view mnemonic;  // empty for numbers 200 to 255
  uint8_t length;             // bytes with the opcode; 0 for tableswitch
  OperandKind kind;
  std::string_view meaning;
};

namespace detail {
constexpr std::string_view StripTrailingUnderscore(std::string_view s) {
  return (!s.empty() && s.back() == '_') ? s.substr(0, s.size() - 1) : s;
}
constexpr std::array<OpInfo, 256> MakeOpTable() {
  std::array<OpInfo, 256> t{};
  for (auto& e : t)
    e = OpInfo{{}, 1, OperandKind::Unsupported, "not supported"};
#define OP(name, number, length, kind, meaning) \
  t[number] = OpInfo{StripTrailingUnderscore(#name), length, OperandKind::kind, meaning};
#include "vm/opcodes.def"
#undef OP
  return t;
}
}  // namespace detail

// Indexed by opcode byte; numbers above 199 are unsupported rows with an empty mnemonic.
inline constexpr std::array<OpInfo, 256> kOpTable = detail::MakeOpTable();

constexpr int kDispatchedOpcodes = 200;

}  // namespace vm
