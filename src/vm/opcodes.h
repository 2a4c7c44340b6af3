// Opcode numbers, lengths and operand kinds, generated from the one table in opcodes.def.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vm/java_section.h"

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
  // Forms of the Java number model only (opcodes_java.def):
  TextOrNumber,  // ldc_w: a string number, or with bit 15 set a number-table word (unsigned 16-bit)
  NumberPair,    // ldc2_w: the first of two number-table words (unsigned 16-bit)
  TypedStatic,   // static word in bits 0..13, its kind (FieldKind) in bits 14..15
  TypedField,    // field word in bits 0..13, its kind (FieldKind) in bits 14..15
};

// What a field or static operand of the Java model says its words hold (bits 14..15).
enum class FieldKind : uint8_t { kNumber = 0, kReference = 1, kWide = 2 };
constexpr uint16_t kFieldIndexMask = 0x3FFF;
constexpr int kFieldKindShift = 14;
// ldc_w's operand with this bit set names a word of the number table.
constexpr uint16_t kNumberConstantBit = 0x8000;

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
constexpr std::array<OpInfo, 256> MakeOpTable(NumberModel model) {
  std::array<OpInfo, 256> t{};
  for (auto& e : t)
    e = OpInfo{{}, 1, OperandKind::Unsupported, "not supported"};
#define OP(name, number, length, kind, meaning) \
  t[number] = OpInfo{StripTrailingUnderscore(#name), length, OperandKind::kind, meaning};
#include "vm/opcodes.def"
  if (model == NumberModel::kJava) {
#include "vm/opcodes_java.def"
  }
#undef OP
  return t;
}
}  // namespace detail

// Indexed by opcode byte; numbers above 199 are unsupported rows with an empty mnemonic.
inline constexpr std::array<OpInfo, 256> kOpTable = detail::MakeOpTable(NumberModel::kDevice);
// The same for images with Java's numbers: the device's rows with those of opcodes_java.def laid
// over them (the same mnemonics at the same numbers).
inline constexpr std::array<OpInfo, 256> kJavaOpTable = detail::MakeOpTable(NumberModel::kJava);

constexpr const std::array<OpInfo, 256>& OpTableFor(NumberModel model) {
  return model == NumberModel::kJava ? kJavaOpTable : kOpTable;
}

namespace detail {
// A Java row names the instruction its number has on the device.
constexpr bool JavaRowsKeepNames() {
  for (size_t op = 0; op < kOpTable.size(); ++op) {
    if (kOpTable[op].mnemonic != kJavaOpTable[op].mnemonic) return false;
  }
  return true;
}
static_assert(JavaRowsKeepNames(), "opcodes_java.def renames an instruction");
}  // namespace detail

constexpr int kDispatchedOpcodes = 200;

}  // namespace vm
