// Java's Formatter (String.format, printf) for the conversions programs use: %b %h %s %c %d %o
// %x %e %f %g %n %% and their upper-case forms, with flags - # + space 0 , ( and <, widths,
// precisions and argument indexes ("%2$d"), on ints, longs, floats, doubles, characters,
// booleans, texts and null, in the English locale. Numbers round half up on the digits Java
// writes for them (%.1f of 1.25 is "1.3"), floats are formatted as the doubles they widen to,
// and a bad format or argument gives Java's exception class and message. The hexadecimal float
// (%a) and date (%t) conversions are refused with an exception of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "natives/java_numbers.h"

namespace natives {

// One argument as the formatter sees it: its Java type decides which conversions take it.
struct FormatArg {
  enum class Kind : uint8_t { kNull, kInt, kLong, kFloat, kDouble, kChar, kBoolean, kText };
  Kind kind = Kind::kNull;
  int64_t integer = 0;  // int, long, char, boolean
  double real = 0;      // float (exactly), double
  std::string text;     // a text, or an object's toString()
  // An int's width in bits: 8 for a Byte, 16 for a Short, whose %x and %o show that many bits.
  uint8_t bits = 32;

  static FormatArg Null() { return {}; }
  static FormatArg Int(int32_t v) { return {Kind::kInt, v, 0, {}}; }
  static FormatArg Byte(int8_t v) { return {Kind::kInt, v, 0, {}, 8}; }
  static FormatArg Short(int16_t v) { return {Kind::kInt, v, 0, {}, 16}; }
  static FormatArg Long(int64_t v) { return {Kind::kLong, v, 0, {}, 64}; }
  static FormatArg Float(float v) { return {Kind::kFloat, 0, v, {}}; }
  static FormatArg Double(double v) { return {Kind::kDouble, 0, v, {}}; }
  static FormatArg Char(uint16_t v) { return {Kind::kChar, v, 0, {}}; }
  static FormatArg Boolean(bool v) { return {Kind::kBoolean, v ? 1 : 0, 0, {}}; }
  static FormatArg Text(std::string_view v) { return {Kind::kText, 0, 0, std::string(v)}; }
};

// The formatted text, or the exception Java throws for the format and arguments. As in Java,
// the whole format is read before anything is formatted, so a malformed specifier fails even
// when an earlier argument is wrong as well.
JavaParsed<std::string> JavaFormat(std::string_view format, std::span<const FormatArg> args);

// How many arguments the format's specifiers take in turn (explicit indexes and "%<" aside),
// or the exception of a malformed format.
JavaParsed<int32_t> JavaFormatArgumentCount(std::string_view format);

// The format an argument at a time, for a caller that has its arguments one by one: step k
// (from 0) gives the fixed text before the format's k-th specifier that takes an argument, then
// that specifier applied to the argument; the end step (no argument, k the number of arguments
// given) gives what follows the last of them, or Java's MissingFormatArgumentException when
// the format has more. The steps of one format, joined, are JavaFormat's text. An argument
// beyond the format's specifiers adds nothing, as in Java; explicit indexes and "%<" are refused.
JavaParsed<std::string> JavaFormatStep(std::string_view format, int32_t k, const FormatArg* arg);

}  // namespace natives
