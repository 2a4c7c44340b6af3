// Java's Formatter. A format is read whole into fixed texts and specifiers first (a malformed
// specifier fails before anything is written), then each specifier is checked against its
// flags and formats its argument. Numbers are written from the digits Java's Formatter
// generates for them, rounded half up, then localised as the English locale does: ',' groups
// of three, '.' before the fraction.
#include "natives/java_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace natives {
namespace {

// Flags in the order Java lists them in its messages.
enum Flag : uint16_t {
  kLeft = 1 << 0,       // '-'
  kAlternate = 1 << 1,  // '#'
  kPlus = 1 << 2,       // '+'
  kSpace = 1 << 3,      // ' '
  kZero = 1 << 4,       // '0'
  kGroup = 1 << 5,      // ','
  kParens = 1 << 6,     // '('
  kPrevious = 1 << 7,   // '<'
  kUpper = 1 << 8,      // an upper-case conversion
};
// The position of a character here is the bit number of its flag above. FlagText, CheckBadFlags
// and ReadSpecifier convert between the two by that position, so the enum and this string must
// change together. kUpper has no character and does not show up in flag texts.
constexpr char kFlagChars[] = "-#+ 0,(<";

std::string FlagText(uint16_t flags) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (flags & (1 << i)) text += kFlagChars[i];
  }
  return text;
}

struct Specifier {
  int index = 0;  // 1-based explicit index, 0 the next argument, -1 the previous one
  uint16_t flags = 0;
  // For width and precision, -1 means not written. A written width starts with a digit from 1 to
  // 9, because a leading '0' has been read as a flag by then, while a precision of 0 is possible.
  int width = -1;
  int precision = -1;
  char conversion = 0;  // lower case; kUpper says whether it was written upper case
  bool date = false;

  // Java's own text of the specifier, as its messages quote it.
  std::string Text() const {
    // The flags come before the index whatever the order in the source, so "%2$-8S" is quoted as
    // "%-2$8S". A '<' appears among the flags, which is why the index -1 writes nothing.
    std::string text = "%" + FlagText(flags);
    if (index > 0) text += std::to_string(index) + "$";
    if (width != -1) text += std::to_string(width);
    if (precision != -1) text += "." + std::to_string(precision);
    if (date) {
      text += (flags & kUpper) ? 'T' : 't';
      return text + conversion;
    }
    text += (flags & kUpper) ? static_cast<char>(conversion - 'a' + 'A') : conversion;
    return text;
  }
  bool Has(uint16_t flag) const { return (flags & flag) != 0; }
  bool TakesArgument() const { return conversion != '%' && conversion != 'n'; }
};

struct Piece {
  std::string fixed;  // a fixed text when there is no form
  std::optional<Specifier> form;
};

// Thrown inside this unit only. The three public functions catch it and hand its two texts back in
// their result.
struct FormatError {
  std::string exception;
  std::string message;
};

// Adds the java.util package to the exception name. The errors from java.lang are therefore thrown
// as FormatError directly.
[[noreturn]] void Fail(const char* exception, std::string message) {
  throw FormatError{std::string("java.util.") + exception, std::move(message)};
}

// Upper case is accepted just for the letters listed in both cases, so "%D" or "%F" is an unknown
// conversion.
bool IsConversion(char c) {
  return std::string_view("bBhHsScCdoxXeEfgGaAtT%n").find(c) != std::string_view::npos;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads the number of digits at [i, end) and moves i past them; a number beyond an int is
// taken as the largest, which no width or precision reaches anyway.
int ReadNumber(std::string_view s, size_t& i) {
  int64_t n = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // Clamping at every digit keeps n * 10 far inside 64 bits, however long the run of digits is.
    n = std::min<int64_t>(n * 10 + (s[i] - '0'), INT32_MAX);
    ++i;
  }
  return static_cast<int>(n);
}

// The missing width is tested first, and that decides the exception: "%-0d" lacks a width, whereas
// "%-05d" has one and fails for combining '-' with '0'.
void CheckNumeric(const Specifier& s) {
  if (s.width == -1 && (s.Has(kLeft) || s.Has(kZero)))
    Fail("MissingFormatWidthException", s.Text());
  if ((s.Has(kPlus) && s.Has(kSpace)) || (s.Has(kLeft) && s.Has(kZero))) {
    Fail("IllegalFormatFlagsException", "Flags = '" + FlagText(s.flags) + "'");
  }
}

// Fails for the first of the bad flags, in the order given, that the specifier has.
void CheckBadFlags(const Specifier& s, std::initializer_list<Flag> bad) {
  for (Flag flag : bad) {
    if (s.Has(flag)) {
      // The conversion is quoted in lower case even if it was written in upper case. The lowest
      // set bit of the flag gives its place in kFlagChars.
      Fail("FormatFlagsConversionMismatchException",
           std::string("Conversion = ") + s.conversion +
               ", Flags = " + kFlagChars[std::countr_zero(static_cast<unsigned>(flag))]);
    }
  }
}

// The checks Java makes of a specifier as it reads it.
void Check(const Specifier& s) {
  // The order of the tests within a case matters: a specifier with several mistakes reports the
  // first one tested, so moving a line changes the exception the program sees.
  switch (s.conversion) {
    case 'b':
    case 'h':
    case 's':
      // For 's' the '#' flag is let through here and refused in FormatOne. A malformed specifier
      // later in the format, or a missing argument, is thus reported before it.
      if (s.conversion != 's') CheckBadFlags(s, {kAlternate});
      if (s.width == -1 && s.Has(kLeft)) Fail("MissingFormatWidthException", s.Text());
      CheckBadFlags(s, {kPlus, kSpace, kZero, kGroup, kParens});
      break;
    case 'c':
      if (s.precision != -1) Fail("IllegalFormatPrecisionException", std::to_string(s.precision));
      CheckBadFlags(s, {kAlternate, kPlus, kSpace, kZero, kGroup, kParens});
      if (s.width == -1 && s.Has(kLeft)) Fail("MissingFormatWidthException", s.Text());
      break;
    case 'd':
    case 'o':
    case 'x':
      CheckNumeric(s);
      if (s.precision != -1) Fail("IllegalFormatPrecisionException", std::to_string(s.precision));
      // Only the flag that depends on the conversion is refused here. For 'o' and 'x',
      // FormatInteger refuses '(', ' ' and '+' later, once the argument is known to be an integer.
      CheckBadFlags(s, {s.conversion == 'd' ? kAlternate : kGroup});
      break;
    case 'e':
    case 'f':
    case 'g':
    case 'a':
      CheckNumeric(s);
      if (s.conversion == 'a') CheckBadFlags(s, {kParens, kGroup});
      if (s.conversion == 'e') CheckBadFlags(s, {kGroup});
      if (s.conversion == 'g') CheckBadFlags(s, {kAlternate});
      break;
    case '%':
      if (s.precision != -1) Fail("IllegalFormatPrecisionException", std::to_string(s.precision));
      // Apart from no flag at all, '-' alone is accepted, and the test below then requires a width
      // for it. So "%-5%" passes and "%-%" fails.
      if ((s.flags & ~kUpper) != 0 && (s.flags & ~kUpper) != kLeft) {
        Fail("IllegalFormatFlagsException", "Flags = '" + FlagText(s.flags) + "'");
      }
      if (s.width == -1 && s.Has(kLeft)) Fail("MissingFormatWidthException", s.Text());
      break;
    case 'n':
      if (s.precision != -1) Fail("IllegalFormatPrecisionException", std::to_string(s.precision));
      if (s.width != -1) Fail("IllegalFormatWidthException", std::to_string(s.width));
      if ((s.flags & ~kUpper) != 0) {
        Fail("IllegalFormatFlagsException", "Flags = '" + FlagText(s.flags) + "'");
      }
      break;
    default:
      break;
  }
}

// The full form: %[index$][flags][width][.precision][t]conversion, read from the '%' at n.
// Returns the position after it, or npos when no specifier starts there.
size_t ReadSpecifier(std::string_view s, size_t n, Specifier& form) {
  size_t i = n + 1;
  // An index is digits and '$'; otherwise the digits are a width (or a '0' flag first).
  size_t j = i;
  // Looks ahead without moving i. In "%10$d" the digits end at '$' and are the index; in "%10d"
  // they are read again below as the width; in "%010d" the first '0' becomes a flag and 10 the
  // width.
  while (j < s.size() && IsDigit(s[j]))
    ++j;
  if (j > i && j < s.size() && s[j] == '$') {
    form.index = ReadNumber(s, i);
    ++i;
  }
  std::string flags;
  while (i < s.size() && std::string_view(kFlagChars).find(s[i]) != std::string_view::npos) {
    flags += s[i++];
  }
  for (size_t k = 0; k < flags.size(); ++k) {
    const uint16_t flag = static_cast<uint16_t>(1 << std::string_view(kFlagChars).find(flags[k]));
    // A repeated flag fails with just that character in the message: "%--5d" reports Flags = '-'.
    if (form.flags & flag) {
      Fail("DuplicateFormatFlagsException", "Flags = '" + std::string(1, flags[k]) + "'");
    }
    form.flags |= flag;
  }
  // Comes after the index has been read, so '<' wins over an explicit index: "%2$<s" takes the
  // previous argument.
  if (form.Has(kPrevious)) form.index = -1;
  if (i < s.size() && IsDigit(s[i])) form.width = ReadNumber(s, i);
  if (i < s.size() && s[i] == '.') {
    // A point needs at least one digit after it. The npos returned here makes Parse report the
    // character that follows the '%', so "%.d" gives Conversion = '.'.
    if (i + 1 >= s.size() || !IsDigit(s[i + 1])) return std::string_view::npos;
    ++i;
    form.precision = ReadNumber(s, i);
  }
  // The prefix counts as a date only when a letter follows it, and that letter is then the
  // conversion.
  if (i < s.size() && (s[i] == 't' || s[i] == 'T') && i + 1 < s.size() && IsLetter(s[i + 1])) {
    form.date = true;
    if (s[i] == 'T') form.flags |= kUpper;
    ++i;
  }
  if (i >= s.size() || !(IsLetter(s[i]) || s[i] == '%')) return std::string_view::npos;
  char c = s[i];
  if (form.date) {
    form.conversion = c;  // as written: the date conversions are refused
    return i + 1;
  }
  // A letter that is no conversion is named itself, unlike the npos cases: "%5y" reports 'y', not
  // '5'.
  if (!IsConversion(c))
    Fail("UnknownFormatConversionException", std::string("Conversion = '") + c + "'");
  // From here on the conversion is lower case, so the later switches need one case per letter, and
  // kUpper alone decides the case of the output.
  if (c >= 'A' && c <= 'Z') {
    form.flags |= kUpper;
    c = static_cast<char>(c - 'A' + 'a');
  }
  form.conversion = c;
  return i + 1;
}

// Splits the format into pieces in their source order. It runs to the end before the callers
// format any argument, so an error in the last specifier leaves no partial output from the first.
std::vector<Piece> Parse(std::string_view s) {
  std::vector<Piece> pieces;
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = s.find('%', i);
    if (n == std::string_view::npos) {
      pieces.push_back({std::string(s.substr(i)), std::nullopt});
      break;
    }
    if (n != i) pieces.push_back({std::string(s.substr(i, n - i)), std::nullopt});
    i = n + 1;
    if (i >= s.size()) Fail("UnknownFormatConversionException", "Conversion = '%'");
    Specifier form;
    const size_t end = ReadSpecifier(s, n, form);
    if (end == std::string_view::npos) {
      // i is still the position just after the '%', and the test above has shown that it lies
      // inside the format.
      Fail("UnknownFormatConversionException", std::string("Conversion = '") + s[i] + "'");
    }
    // Refused before Check, so a date or 'a' conversion gets this exception even if its flags are
    // wrong as well.
    if (form.date || form.conversion == 'a') {
      throw FormatError{"java.lang.UnsupportedOperationException",
                        "the conversion " + form.Text() + " is not supported"};
    }
    Check(form);
    pieces.push_back({{}, form});
    i = end;
  }
  return pieces;
}

char Upper(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // Latin-1 letters à..þ but ÷; ÿ and ß have no upper case of one character here.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 0x20);
  return c;
}
std::string UpperText(std::string text) {
  for (char& c : text)
    c = Upper(c);
  return text;
}

// Pads to the width with spaces, on the left unless the '-' flag asks for the right.
std::string Justify(const Specifier& s, std::string text) {
  // One byte is one character in these texts, so the size is the printed length. A text longer
  // than the width is kept whole.
  if (s.width == -1 || static_cast<int>(text.size()) >= s.width) return text;
  const std::string pad(static_cast<size_t>(s.width) - text.size(), ' ');
  return s.Has(kLeft) ? text + pad : pad + text;
}

std::string JavaTypeName(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::kInt:
      return arg.bits == 8    ? "java.lang.Byte"
             : arg.bits == 16 ? "java.lang.Short"
                              : "java.lang.Integer";
    case FormatArg::Kind::kLong:
      return "java.lang.Long";
    case FormatArg::Kind::kFloat:
      return "java.lang.Float";
    case FormatArg::Kind::kDouble:
      return "java.lang.Double";
    case FormatArg::Kind::kChar:
      return "java.lang.Character";
    case FormatArg::Kind::kBoolean:
      return "java.lang.Boolean";
    default:
      // Reached by texts. A null argument is answered by FormatOne before a type name is needed.
      return "java.lang.String";
  }
}

[[noreturn]] void FailConversion(const Specifier& s, const FormatArg& arg) {
  Fail("IllegalFormatConversionException",
       std::string(1, s.conversion) + " != " + JavaTypeName(arg));
}

// What String.valueOf gives for the argument.
std::string TextOf(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::kNull:
      return "null";
    case FormatArg::Kind::kInt:
    case FormatArg::Kind::kLong:
      return JavaLongToString(arg.integer);
    case FormatArg::Kind::kFloat:
      // The argument keeps a float as a double. Narrowing it back makes the digits those of a
      // float: 0.1f would otherwise be seen as 0.10000000149011612.
      return JavaFloatToString(static_cast<float>(arg.real));
    case FormatArg::Kind::kDouble:
      return JavaDoubleToString(arg.real);
    case FormatArg::Kind::kChar:
      return std::string(1, static_cast<char>(arg.integer));
    case FormatArg::Kind::kBoolean:
      return arg.integer != 0 ? "true" : "false";
    case FormatArg::Kind::kText:
      return arg.text;
  }
  return {};
}

// Follows Java's hashCode of the boxed types, since "%h" prints that value in hexadecimal. The
// 64-bit kinds fold their high half into the low one, so the long -1 gives 0.
int32_t HashCodeOf(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::kInt:
    case FormatArg::Kind::kChar:
      return static_cast<int32_t>(arg.integer);
    case FormatArg::Kind::kLong: {
      const auto v = static_cast<uint64_t>(arg.integer);
      return static_cast<int32_t>(v ^ (v >> 32));
    }
    case FormatArg::Kind::kFloat:
      return std::bit_cast<int32_t>(static_cast<float>(arg.real));
    case FormatArg::Kind::kDouble: {
      const auto v = std::bit_cast<uint64_t>(arg.real);
      return static_cast<int32_t>(v ^ (v >> 32));
    }
    case FormatArg::Kind::kBoolean:
      return arg.integer != 0 ? 1231 : 1237;
    default: {
      // Unsigned arithmetic wraps on overflow as Java's int does, where a signed int would be
      // undefined. For "ab" the result is 97 * 31 + 98 = 3105, which "%h" shows as c21.
      uint32_t h = 0;
      for (char c : arg.text)
        h = 31 * h + static_cast<unsigned char>(c);
      return static_cast<int32_t>(h);
    }
  }
}

// Writes the digits and point of a magnitude with the locale's grouping and, for the '0' flag,
// zeros after what the text already holds (a sign) up to the width.
void Localize(std::string& out, std::string_view magnitude, const Specifier& s, int width) {
  const size_t begin = out.size();
  // Without a point, dot is the length of the magnitude, so the grouping below still counts from
  // the end of the integer part.
  const size_t dot = std::min(magnitude.find('.'), magnitude.size());
  bool group = s.Has(kGroup);
  for (size_t j = 0; j < magnitude.size(); ++j) {
    if (j == dot) {
      out += '.';
      group = false;
      continue;
    }
    out += magnitude[j];
    // A comma follows a digit when a multiple of three integer digits remains after it, except
    // after the last one. In "1234567" dot is 7, so commas follow positions 0 and 3 and the text
    // becomes 1,234,567.
    if (group && j != dot - 1 && (dot - j) % 3 == 1) out += ',';
  }
  // The size includes the sign already in out, but the zeros go in at begin, behind it: "-3.14" at
  // width 8 becomes "-0003.14". They are added after the grouping and get no commas, so 1234567
  // with "%,012d" gives 0001,234,567.
  if (width != -1 && s.Has(kZero) && static_cast<int>(out.size()) < width) {
    out.insert(begin, static_cast<size_t>(width) - out.size(), '0');
  }
}

// '+' and ' ' cannot both be set here, as CheckNumeric has refused that pair. With '(' a negative
// number opens a parenthesis that TrailingSign must close.
void LeadingSign(std::string& out, const Specifier& s, bool negative) {
  if (!negative) {
    if (s.Has(kPlus))
      out += '+';
    else if (s.Has(kSpace))
      out += ' ';
  } else {
    out += s.Has(kParens) ? '(' : '-';
  }
}
void TrailingSign(std::string& out, const Specifier& s, bool negative) {
  if (negative && s.Has(kParens)) out += ')';
}
// Reserves one column for the ')' that is appended only after the zeros are in. With "%(06d" and
// -42, Localize fills "(42" up to 5 characters, and the closing parenthesis makes it "(0042)".
int AdjustWidth(const Specifier& s, int width, bool negative) {
  return width != -1 && negative && s.Has(kParens) ? width - 1 : width;
}

std::string FormatInteger(const Specifier& s, int64_t value, int width_bits) {
  std::string out;
  if (s.conversion == 'd') {
    const bool negative = value < 0;
    const std::string digits = JavaLongToString(value);
    LeadingSign(out, s, negative);
    // The minus is cut from the text instead of negating the value, because the smallest 64-bit
    // integer has no positive counterpart.
    Localize(out, std::string_view(digits).substr(negative ? 1 : 0), s,
             AdjustWidth(s, s.width, negative));
    TrailingSign(out, s, negative);
    return Justify(s, out);
  }
  // Runs after FormatOne has dealt with null and with wrong types, so "%+x" fails for an integer
  // but prints null for a null argument.
  CheckBadFlags(s, {kParens, kSpace, kPlus});
  // A negative value shows its two's complement in the argument's own width, as Java adds 2^n.
  const uint64_t bits = width_bits >= 64
                            ? static_cast<uint64_t>(value)
                            : static_cast<uint64_t>(value) & ((uint64_t{1} << width_bits) - 1);
  std::string digits = s.conversion == 'o' ? JavaLongToOctalString(static_cast<int64_t>(bits))
                                           : JavaLongToHexString(static_cast<int64_t>(bits));
  std::string prefix;
  if (s.Has(kAlternate)) prefix = s.conversion == 'o' ? "0" : (s.Has(kUpper) ? "0X" : "0x");
  out = prefix;
  const int length = static_cast<int>(prefix.size() + digits.size());
  // The zeros stand between prefix and digits, and the prefix counts towards the width: 255 with
  // "%#06x" gives 0x00ff.
  if (s.Has(kZero) && s.width > length) out.append(static_cast<size_t>(s.width - length), '0');
  if (s.Has(kUpper)) digits = UpperText(digits);
  out += digits;
  return Justify(s, out);
}

// Adds zeros (and the point) until the text has exactly precision digits after its point.
void AddZeros(std::string& text, int precision) {
  // With a precision of 0 the text stays as it is and gets no point; FormatFloating adds one if
  // '#' asks for it.
  const size_t dot = text.find('.');
  const int have = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  if (have >= precision) return;
  if (dot == std::string::npos) text += '.';
  text.append(static_cast<size_t>(precision - have), '0');
}

// Rounds the digits half up to keep digits in all; returns the new exponent. Fewer digits than
// kept, or none to keep (a negative count), leave the digits alone.
int ApplyPrecision(int exponent, std::string& digits, int keep) {
  const int n = static_cast<int>(digits.size());
  // The digits stand for 0.DIGITS x 10^exponent. A negative count means that the first digit lies
  // below the last place shown. With digits "1", exponent -3 and "%.2f" the count is -1, and
  // FillDecimal then writes only zeros.
  if (keep >= n || keep < 0) return exponent;
  if (keep == 0) {
    // No digit is kept, but the first may still round up into the place before it. Digits "7" with
    // exponent 0 under "%.0f" become "1" with exponent 1, which prints 1; "4" becomes "0".
    if (digits[0] >= '5') {
      digits.assign(static_cast<size_t>(n), '0');
      digits[0] = '1';
      return exponent + 1;
    }
    digits.assign(static_cast<size_t>(n), '0');
    return exponent;
  }
  if (digits[static_cast<size_t>(keep)] >= '5') {
    int i = keep - 1;
    // Carries through nines to the left. "1296" kept to 3 digits stops at the 2 and becomes
    // "1300".
    while (digits[static_cast<size_t>(i)] == '9' && i > 0)
      --i;
    if (digits[static_cast<size_t>(i)] == '9') {
      // Each kept digit was a 9, so the value gains a place: "996" kept to 2 digits becomes "100"
      // and the exponent grows by one. The length of the digits stays the same, which the callers
      // rely on when they cut them.
      digits.assign(static_cast<size_t>(n), '0');
      digits[0] = '1';
      return exponent + 1;
    }
    ++digits[static_cast<size_t>(i)];
    std::fill(digits.begin() + i + 1, digits.end(), '0');
  } else {
    std::fill(digits.begin() + keep, digits.end(), '0');
  }
  return exponent;
}

// The plain form of 0.DIGITS x 10^exponent with at most precision fraction digits.
std::string FillDecimal(int precision, const std::string& digits, int exponent) {
  const int n = static_cast<int>(digits.size());
  std::string text;
  if (exponent > 0) {
    if (n < exponent) {
      text = digits + std::string(static_cast<size_t>(exponent - n), '0');
    } else {
      const int t = std::min(n - exponent, precision);
      text = digits.substr(0, static_cast<size_t>(exponent));
      if (t > 0) text += "." + digits.substr(static_cast<size_t>(exponent), static_cast<size_t>(t));
    }
  } else {
    const int zeros = std::max(0, std::min(-exponent, precision));
    const int t = std::max(0, std::min(n, precision + exponent));
    if (zeros > 0 || t > 0) {
      text = "0." + std::string(static_cast<size_t>(zeros), '0') +
             digits.substr(0, static_cast<size_t>(t));
    } else {
      text = "0";
    }
  }
  return text;
}

// The mantissa d.ddd (at most precision fraction digits) and the exponent "+05" of the
// scientific form.
std::string FillScientific(int precision, const std::string& digits, int exponent,
                           std::string& exponent_text) {
  const int n = static_cast<int>(digits.size());
  const int t = std::max(0, std::min(n - 1, precision));
  std::string text(1, digits[0]);
  if (t > 0) text += "." + digits.substr(1, static_cast<size_t>(t));
  // The point moves behind the first digit, so the printed exponent is one less than the given
  // one: 4 gives "+03" and 0 gives "-01". At least two exponent digits are written.
  const int e = exponent <= 0 ? -exponent + 1 : exponent - 1;
  exponent_text = exponent <= 0 ? "-" : "+";
  if (e <= 9) exponent_text += '0';
  exponent_text += std::to_string(e);
  return text;
}

std::string FormatFloating(const Specifier& s, double value) {
  std::string out;
  // Returns before any sign is written, so '+' or '(' has no effect on NaN. Like infinity below,
  // it skips Localize, and a '0' flag therefore pads it with spaces.
  if (std::isnan(value)) {
    out = s.Has(kUpper) ? "NAN" : "NaN";
    return Justify(s, out);
  }
  // Reads the sign bit instead of comparing with 0, so negative zero keeps its minus.
  const bool negative = std::signbit(value);
  const double v = std::fabs(value);
  LeadingSign(out, s, negative);
  if (std::isinf(v)) {
    out += s.Has(kUpper) ? "INFINITY" : "Infinity";
    TrailingSign(out, s, negative);
    return Justify(s, out);
  }
  JavaDigits d = JavaDigitsOf(v, DigitsFor::kFormatter);
  std::string exponent_text;
  std::string mantissa;
  int precision = s.precision;
  if (s.conversion == 'f') {
    if (precision == -1) precision = 6;
    // The digits to keep are those before the point plus the precision. For digits "12345" with
    // exponent 2 and "%.2f" that is 4, giving 12.35. The returned exponent must be used: "999"
    // with exponent 1 and "%.1f" rounds to "100" with exponent 2, which prints 10.0.
    const int exponent = ApplyPrecision(d.exponent, d.digits, d.exponent + precision);
    mantissa = FillDecimal(precision, d.digits, exponent);
  } else if (s.conversion == 'e') {
    if (precision == -1) precision = 6;
    const int exponent = ApplyPrecision(d.exponent, d.digits, precision + 1);
    mantissa = FillScientific(precision, d.digits, exponent, exponent_text);
    // Zero has no leading digit other than 0 to count an exponent from, so its exponent text is
    // set outright.
    if (v == 0) exponent_text = "+00";
  } else {  // 'g'
    if (precision == -1) precision = 6;
    // For 'g' the precision counts significant digits, so it is at least 1. Each branch below
    // turns it into a count of fraction digits for AddZeros.
    if (precision == 0) precision = 1;
    if (v == 0) {
      mantissa = "0";
      precision -= 1;
    } else {
      const int exponent = ApplyPrecision(d.exponent, d.digits, precision);
      // The choice is made on the rounded value. Digits "9999995" with exponent 6 round at the
      // default precision to "1000000" with exponent 7, so 999999.5 prints as 1.00000e+06 and not
      // in plain form.
      if (exponent - 1 < -4 || exponent - 1 >= precision) {
        mantissa = FillScientific(precision - 1, d.digits, exponent, exponent_text);
        precision -= 1;
      } else {
        // The precision left is the number of fraction digits, and it grows for small values:
        // digits "12345" with exponent -3 leave 6 + 3 = 9, which prints 0.000123450.
        mantissa = FillDecimal(precision - exponent, d.digits, exponent);
        precision -= exponent;
      }
    }
  }
  AddZeros(mantissa, precision);
  if (s.Has(kAlternate) && precision == 0) mantissa += '.';
  int width = s.width;
  if (width != -1) {
    // The zeros are added before the exponent part, so its characters and the 'e' are taken off
    // the width first. For 1234.5 with "%010.2e", 10 - 3 - 1 = 6 turns 1.23 into 001.23, and the
    // whole is 001.23e+03.
    width = AdjustWidth(
        s, exponent_text.empty() ? width : width - static_cast<int>(exponent_text.size()) - 1,
        negative);
  }
  Localize(out, mantissa, s, width);
  if (!exponent_text.empty()) out += (s.Has(kUpper) ? "E" : "e") + exponent_text;
  TrailingSign(out, s, negative);
  return Justify(s, out);
}

// Formats one specifier that Check has accepted. Errors that depend on the argument, such as a
// wrong type or code point, arise here, after Parse has passed the whole format.
std::string FormatOne(const Specifier& s, const FormatArg& arg) {
  using Kind = FormatArg::Kind;
  switch (s.conversion) {
    case 'b': {
      std::string text = arg.kind == Kind::kNull      ? "false"
                         : arg.kind == Kind::kBoolean ? (arg.integer != 0 ? "true" : "false")
                                                      : "true";
      // The text is cut to the precision before it is padded, so "%5.1b" prints a single letter
      // behind four spaces.
      if (s.precision != -1 && s.precision < static_cast<int>(text.size()))
        text.resize(static_cast<size_t>(s.precision));
      return Justify(s, s.Has(kUpper) ? UpperText(text) : text);
    }
    case 'h':
    case 's': {
      if (s.conversion == 's') CheckBadFlags(s, {kAlternate});
      std::string text = arg.kind == Kind::kNull ? "null"
                         : s.conversion == 'h'   ? JavaIntToHexString(HashCodeOf(arg))
                                                 : TextOf(arg);
      if (s.precision != -1 && s.precision < static_cast<int>(text.size()))
        text.resize(static_cast<size_t>(s.precision));
      return Justify(s, s.Has(kUpper) ? UpperText(text) : text);
    }
    case 'c': {
      if (arg.kind == Kind::kNull) return Justify(s, s.Has(kUpper) ? "NULL" : "null");
      if (arg.kind != Kind::kChar && arg.kind != Kind::kInt) FailConversion(s, arg);
      const int64_t code = arg.integer;
      // Only integers are tested for the range of Unicode code points; a negative one is quoted in
      // the message as its 32-bit two's complement.
      if (arg.kind == Kind::kInt && (code < 0 || code > 0x10FFFF)) {
        Fail("IllegalFormatCodePointException",
             "Code point = 0x" + JavaIntToHexString(static_cast<int32_t>(code)));
      }
      // A text holds Latin-1 characters; others cannot be written into it.
      std::string text(1, code <= 0xFF ? static_cast<char>(code) : '?');
      return Justify(s, s.Has(kUpper) ? UpperText(text) : text);
    }
    case 'd':
    case 'o':
    case 'x':
      // Null passes before the type test and is padded with spaces, even where the '0' flag is
      // set.
      if (arg.kind == Kind::kNull) return Justify(s, s.Has(kUpper) ? "NULL" : "null");
      if (arg.kind != Kind::kInt && arg.kind != Kind::kLong) FailConversion(s, arg);
      return FormatInteger(s, arg.integer, arg.bits);
    case 'e':
    case 'f':
    case 'g':
      if (arg.kind == Kind::kNull) return Justify(s, s.Has(kUpper) ? "NULL" : "null");
      if (arg.kind != Kind::kFloat && arg.kind != Kind::kDouble) FailConversion(s, arg);
      return FormatFloating(s, arg.real);
    case '%':
      return Justify(s, "%");
    case 'n':
      return "\n";
    default:
      return {};
  }
}

}  // namespace

JavaParsed<std::string> JavaFormat(std::string_view format, std::span<const FormatArg> args) {
  JavaParsed<std::string> result;
  try {
    const std::vector<Piece> pieces = Parse(format);
    // next moves only for specifiers without an index, while last follows whichever argument was
    // used. With the arguments a and b, "%2$s %s %<s" gives "b a a".
    int next = 0;
    int last = -1;
    for (const Piece& piece : pieces) {
      if (!piece.form) {
        result.value += piece.fixed;
        continue;
      }
      const Specifier& s = *piece.form;
      if (!s.TakesArgument()) {
        result.value += FormatOne(s, FormatArg::Null());
        continue;
      }
      int index;
      if (s.index == -1) {
        index = last;
      } else if (s.index > 0) {
        index = s.index - 1;
      } else {
        index = next++;
      }
      // Also catches a '<' with no argument before it, since last is still -1 then.
      if (index < 0 || index >= static_cast<int>(args.size())) {
        Fail("MissingFormatArgumentException", "Format specifier '" + s.Text() + "'");
      }
      last = index;
      result.value += FormatOne(s, args[static_cast<size_t>(index)]);
    }
  } catch (const FormatError& error) {
    // Drops the text of the pieces already formatted, so a failed call returns the exception and
    // an empty value.
    result.value.clear();
    result.exception = error.exception;
    result.message = error.message;
  }
  return result;
}

JavaParsed<int32_t> JavaFormatArgumentCount(std::string_view format) {
  JavaParsed<int32_t> result;
  try {
    for (const Piece& piece : Parse(format)) {
      // Arguments named by an index or by '<' are not counted. Parse throws before the loop
      // starts, so the count stays 0 for a malformed format.
      if (piece.form && piece.form->TakesArgument() && piece.form->index == 0) ++result.value;
    }
  } catch (const FormatError& error) {
    result.exception = error.exception;
    result.message = error.message;
  }
  return result;
}

// Gives the part of the output that ends with the argument specifier number k, counted from 0. For
// "a%sb%dc", step 0 is "a" and the first argument, step 1 is "b" and the second, and step 2, which
// needs no argument, is the closing "c". Joined in order, the steps make the whole text.
JavaParsed<std::string> JavaFormatStep(std::string_view format, int32_t k, const FormatArg* arg) {
  JavaParsed<std::string> result;
  try {
    const std::vector<Piece> pieces = Parse(format);
    int taken = 0;  // argument specifiers before the piece
    // Goes through the whole format before any output, at every step. A step sees a single
    // argument, so it could not reach one named by an index or by '<'.
    for (const Piece& piece : pieces) {
      if (piece.form && piece.form->TakesArgument() && piece.form->index != 0) {
        throw FormatError{"java.lang.UnsupportedOperationException",
                          "the argument index of " + piece.form->Text() + " is not supported here"};
      }
    }
    for (const Piece& piece : pieces) {
      const bool takes = piece.form && piece.form->TakesArgument();
      if (takes) {
        if (taken == k) {
          // The null pointer means that no argument was passed; a Java null arrives as an argument
          // of kind kNull and is formatted.
          if (arg == nullptr) {
            Fail("MissingFormatArgumentException", "Format specifier '" + piece.form->Text() + "'");
          }
          result.value += FormatOne(*piece.form, *arg);
          // Stops here because the fixed texts that follow belong to step k + 1.
          break;
        }
        ++taken;
        continue;
      }
      // Fixed texts, %n and %% belong to the step of the argument specifier after them.
      if (taken == k)
        result.value += piece.form ? FormatOne(*piece.form, FormatArg::Null()) : piece.fixed;
    }
  } catch (const FormatError& error) {
    result.value.clear();
    result.exception = error.exception;
    result.message = error.message;
  }
  return result;
}

}  // namespace natives
