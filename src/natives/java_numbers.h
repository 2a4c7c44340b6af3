// Java's texts of numbers and Java's parsing of them, character for character as the Java 17
// class library writes and reads them: Integer and Long in any radix, their unsigned hex, octal
// and binary forms, Float.toString and Double.toString (whose digits are not always the
// shortest that read back: they follow the library's own digit generation), and parseInt,
// parseLong, parseFloat and parseDouble with the library's grammar and exception messages.
//
// Texts here are bytes: the characters a program's texts hold (Latin-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace natives {

// Radixes outside 2..36 write in radix 10, as Java does; digits above 9 are lower case.
std::string JavaIntToString(int32_t value, int32_t radix = 10);
std::string JavaLongToString(int64_t value, int32_t radix = 10);

// The two's complement bits as an unsigned number, without leading zeros ("0" for zero).
std::string JavaIntToHexString(int32_t value);
std::string JavaIntToOctalString(int32_t value);
std::string JavaIntToBinaryString(int32_t value);
std::string JavaLongToHexString(int64_t value);
std::string JavaLongToOctalString(int64_t value);
std::string JavaLongToBinaryString(int64_t value);

// "1.0", "0.001", "1.0E-4", "1.2345678E7", "-0.0", "NaN", "Infinity", "-Infinity".
std::string JavaFloatToString(float value);
std::string JavaDoubleToString(double value);

// The digits Java generates for a finite magnitude: the value is 0.DIGITS x 10^exponent. The
// toString form (compatible) and the Formatter's differ in one habit: for the Formatter, and for
// toString's exponent forms, at least two digits are generated. Zero is "0" with exponent 0.
struct JavaDigits {
  std::string digits;
  int exponent = 0;
};
enum class DigitsFor : bool { kToString, kFormatter };
JavaDigits JavaDigitsOf(double magnitude, DigitsFor use);

// The result of a parse: the value, or the exception Java would throw, as its class name and
// message ("java.lang.NumberFormatException", "For input string: \"x\"").
template <typename T>
struct JavaParsed {
  T value{};
  std::string exception;  // empty when the text parsed
  std::string message;

  bool Ok() const { return exception.empty(); }
  // What Java's Throwable.toString gives: "class: message".
  std::string ExceptionText() const {
    return message.empty() ? exception : exception + ": " + message;
  }
};

// Integer.parseInt and Long.parseLong: an optional sign and digits of the radix, nothing else.
JavaParsed<int32_t> JavaParseInt(std::string_view text, int32_t radix = 10);
JavaParsed<int64_t> JavaParseLong(std::string_view text, int32_t radix = 10);
// Double.parseDouble and Float.parseFloat: surrounding blanks (characters up to the space) are
// ignored; a sign, then "NaN", "Infinity", a decimal number with an optional exponent, or a
// hexadecimal one with a binary exponent, then an optional f, F, d or D. The value is the
// nearest to the text's exact value.
JavaParsed<double> JavaParseDouble(std::string_view text);
JavaParsed<float> JavaParseFloat(std::string_view text);

}  // namespace natives
