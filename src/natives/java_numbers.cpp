// Java's number texts. The float and double texts come from the digit generation that the Java
// 17 library uses (Steele and White's free-format method with a symmetric stopping test and a
// few habits of its own), reproduced here step for step, so that a program prints exactly what
// HotSpot prints, extra digits included ("2.82879384806159008E17").
#include "natives/java_numbers.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

namespace natives {
namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string UnsignedToString(uint64_t magnitude, unsigned radix, bool negative) {
  char buffer[66];
  size_t n = sizeof buffer;
  do {
    buffer[--n] = kDigits[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) buffer[--n] = '-';
  return std::string(buffer + n, sizeof buffer - n);
}

std::string SignedToString(int64_t value, int32_t radix) {
  if (radix < 2 || radix > 36) radix = 10;
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return UnsignedToString(magnitude, static_cast<unsigned>(radix), value < 0);
}

// A non-negative integer of any size, for the digit generation's scaled values.
class BigNumber {
 public:
  explicit BigNumber(uint64_t v = 0) {
    while (v != 0) {
      limbs_.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }
  // v * 5^p5 * 2^p2.
  static BigNumber Of(uint64_t v, int p5, int p2) {
    BigNumber n(v);
    for (; p5 >= 13; p5 -= 13)
      n.MultiplySmall(1220703125u);  // 5^13
    static constexpr uint32_t kSmallPowers[] = {
        1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
    n.MultiplySmall(kSmallPowers[p5]);
    n.ShiftLeft(p2);
    return n;
  }

  void MultiplySmall(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    Trim();
  }
  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    const size_t words = static_cast<size_t>(bits) / 32;
    const int rest = bits % 32;
    limbs_.insert(limbs_.begin(), words, 0);
    if (rest != 0) {
      uint32_t carry = 0;
      for (size_t i = words; i < limbs_.size(); ++i) {
        const uint32_t limb = limbs_[i];
        limbs_[i] = limb << rest | carry;
        carry = limb >> (32 - rest);
      }
      if (carry != 0) limbs_.push_back(carry);
    }
  }
  void Add(const BigNumber& other) {
    uint64_t carry = 0;
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const uint64_t sum =
          uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  // Requires *this >= other.
  void Subtract(const BigNumber& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t d = int64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      borrow = d < 0 ? 1 : 0;
      if (d < 0) d += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(d);
    }
    Trim();
  }
  int Compare(const BigNumber& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  bool IsZero() const { return limbs_.empty(); }

  // q = this / divisor (a single digit), then this = 10 * (this % divisor).
  int QuotientDigit(const BigNumber& divisor) {
    int q = 0;
    while (Compare(divisor) >= 0) {
      Subtract(divisor);
      ++q;
    }
    MultiplySmall(10);
    return q;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0)
      limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;  // least significant first
};

// The digits of a finite, non-zero magnitude and where the point goes: the value is
// 0.DIGITS x 10^exponent.
struct Digits {
  std::string digits;
  int exponent = 0;

  // Adds one to the last digit, carrying; all nines become a single 1 one place up. The
  // digits keep their count otherwise (a carry leaves zeros at the end).
  void RoundUp() {
    size_t i = digits.size() - 1;
    while (digits[i] == '9' && i > 0) {
      digits[i] = '0';
      --i;
    }
    if (digits[i] == '9') {
      ++exponent;
      digits[0] = '1';
      return;
    }
    ++digits[i];
  }
};

constexpr int kExpShift = 52;
constexpr int kMaxSmallBinExp = 62;
constexpr int kMinSmallBinExp = -(63 / 3);

// Bits of 5^i, for i up to 26 (0 for 5^0, as the library counts it).
int FiveBits(int i) {
  if (i == 0) return 0;
  uint64_t p = 1;
  for (int k = 0; k < i; ++k)
    p *= 5;
  return 64 - std::countl_zero(p);
}
int FiveBitsOrEstimate(int i) {
  return i < 27 ? FiveBits(i) : i * 3;
}
uint64_t FivePower(int i) {
  uint64_t p = 1;
  for (int k = 0; k < i; ++k)
    p *= 5;
  return p;
}

// Decimal digits that a whole number 2^p2 times too coarse may drop, by p2.
int InsignificantDigitsForPow2(int p2) {
  static constexpr int kTable[] = {0,  0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  3,  4,  4,
                                   4,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,
                                   9,  9,  10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14,
                                   14, 14, 15, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19};
  return p2 > 1 && p2 < static_cast<int>(std::size(kTable)) ? kTable[p2] : 0;
}

// A whole number's digits, rounding away the insignificant ones and dropping trailing zeros.
Digits LongDigits(uint64_t value, int insignificant) {
  int exponent = 0;
  if (insignificant != 0) {
    const uint64_t pow10 = FivePower(insignificant) << insignificant;
    const uint64_t residue = value % pow10;
    value /= pow10;
    exponent += insignificant;
    if (residue >= (pow10 >> 1)) ++value;
  }
  std::string reversed;
  uint64_t c = value % 10;
  value /= 10;
  while (c == 0) {
    ++exponent;
    c = value % 10;
    value /= 10;
  }
  while (value != 0) {
    reversed += static_cast<char>('0' + c);
    ++exponent;
    c = value % 10;
    value /= 10;
  }
  reversed += static_cast<char>('0' + c);
  Digits d;
  d.digits.assign(reversed.rbegin(), reversed.rend());
  d.exponent = exponent + 1;
  return d;
}

// floor(log10(value)), estimated from the binary exponent as the library estimates it (it may
// come out one too high; the first digit then is a zero and is dropped).
int EstimateDecExp(uint64_t fract_bits, int bin_exp) {
  constexpr uint64_t kExpOne = uint64_t{0x3FF} << kExpShift;
  constexpr uint64_t kSignifMask = (uint64_t{1} << kExpShift) - 1;
  const double d2 = std::bit_cast<double>(kExpOne | (fract_bits & kSignifMask));
  const double a = d2 - 1.5;
  const double b = a * 0.289529654;
  const double c = b + 0.176091259;
  const double e = static_cast<double>(bin_exp) * 0.301029995663981;
  const double d = c + e;
  return static_cast<int>(std::floor(d));
}

// Java's int and long arithmetic, which wraps.
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t WrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int32_t WrapShl(int32_t a, int s) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << (s & 31));
}
int64_t WrapShl(int64_t a, int s) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) << (s & 63));
}
template <typename T>
T WrapAdd(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

// The digit loop in machine integers, as the library runs it when every scaled value fits in an
// int (T = int32_t) or a long (int64_t), overflow habits included.
template <typename T>
void SmallDigitLoop(T b, T s, T m, bool compatible, int& dec_exp, Digits& out) {
  const T tens = WrapMul(s, T{10});
  int q = static_cast<int>(b / s);
  b = WrapMul(T{10}, static_cast<T>(b % s));
  m = WrapMul(m, T{10});
  bool low = b < m;
  bool high = WrapAdd(b, m) > tens;
  if (q == 0 && !high) {
    --dec_exp;
  } else {
    out.digits += static_cast<char>('0' + q);
  }
  if (!compatible || dec_exp < -3 || dec_exp >= 8) high = low = false;
  while (!low && !high) {
    q = static_cast<int>(b / s);
    b = WrapMul(T{10}, static_cast<T>(b % s));
    m = WrapMul(m, T{10});
    if (m > 0) {
      low = b < m;
      high = WrapAdd(b, m) > tens;
    } else {
      low = high = true;  // m overflowed: it is certainly beyond b
    }
    out.digits += static_cast<char>('0' + q);
  }
  out.exponent = dec_exp + 1;
  const T low_digit_difference = WrapAdd(WrapShl(b, 1), static_cast<T>(-tens));
  if (high) {
    if (low) {
      if (low_digit_difference == 0) {
        if ((out.digits.back() & 1) != 0) out.RoundUp();
      } else if (low_digit_difference > 0) {
        out.RoundUp();
      }
    } else {
      out.RoundUp();
    }
  }
}

// The digits of fract_bits (the significand with its leading one at bit 52) times
// 2^(bin_exp - 52), of which n_significant bits are significant.
Digits Dtoa(int bin_exp, uint64_t fract_bits, int n_significant, bool compatible) {
  const int tail_zeros = std::countr_zero(fract_bits);
  const int n_fract_bits = kExpShift + 1 - tail_zeros;
  const int n_tiny_bits = std::max(0, n_fract_bits - bin_exp - 1);
  if (bin_exp <= kMaxSmallBinExp && bin_exp >= kMinSmallBinExp && n_tiny_bits < 27 &&
      n_fract_bits + FiveBits(n_tiny_bits) < 64 && n_tiny_bits == 0) {
    // A whole number that fits in a long.
    const int insignificant =
        bin_exp > n_significant ? InsignificantDigitsForPow2(bin_exp - n_significant - 1) : 0;
    const uint64_t value = bin_exp >= kExpShift ? fract_bits << (bin_exp - kExpShift)
                                                : fract_bits >> (kExpShift - bin_exp);
    return LongDigits(value, insignificant);
  }
  // value = B / S x 10^dec_exp, and M half a unit in the last place, scaled like B.
  int dec_exp = EstimateDecExp(fract_bits, bin_exp);
  const int b5 = std::max(0, -dec_exp);
  int b2 = b5 + n_tiny_bits + bin_exp;
  const int s5 = std::max(0, dec_exp);
  int s2 = s5 + n_tiny_bits;
  const int m5 = b5;
  int m2 = b2 - n_significant;
  fract_bits >>= tail_zeros;
  b2 -= n_fract_bits - 1;
  const int common = std::min(b2, s2);
  b2 -= common;
  s2 -= common;
  m2 -= common;
  // Below a power of two the next number down is half as far: the library halves M there.
  if (n_fract_bits == 1) m2 -= 1;
  if (m2 < 0) {
    b2 -= m2;
    s2 -= m2;
    m2 = 0;
  }
  Digits out;
  const int b_bits = n_fract_bits + b2 + FiveBitsOrEstimate(b5);
  const int ten_s_bits = s2 + 1 + FiveBitsOrEstimate(s5 + 1);
  if (b_bits < 64 && ten_s_bits < 64) {
    if (b_bits < 32 && ten_s_bits < 32) {
      const int32_t b = WrapShl(
          WrapMul(static_cast<int32_t>(fract_bits), static_cast<int32_t>(FivePower(b5))), b2);
      const int32_t s = WrapShl(static_cast<int32_t>(FivePower(s5)), s2);
      const int32_t m = WrapShl(static_cast<int32_t>(FivePower(m5)), m2);
      SmallDigitLoop<int32_t>(b, s, m, compatible, dec_exp, out);
    } else {
      const int64_t b = WrapShl(
          WrapMul(static_cast<int64_t>(fract_bits), static_cast<int64_t>(FivePower(b5))), b2);
      const int64_t s = WrapShl(static_cast<int64_t>(FivePower(s5)), s2);
      const int64_t m = WrapShl(static_cast<int64_t>(FivePower(m5)), m2);
      SmallDigitLoop<int64_t>(b, s, m, compatible, dec_exp, out);
    }
    return out;
  }
  const BigNumber s = BigNumber::Of(1, s5, s2);
  BigNumber b = BigNumber::Of(fract_bits, b5, b2);
  BigNumber m = BigNumber::Of(1, m5 + 1, m2 + 1);
  const BigNumber tens = BigNumber::Of(1, s5 + 1, s2 + 1);
  // Whether B + M reaches 10 S: here the library's test includes equality.
  auto reaches_tens = [&]() {
    BigNumber sum = b;
    sum.Add(m);
    return tens.Compare(sum) <= 0;
  };
  int q = b.QuotientDigit(s);
  bool low = b.Compare(m) < 0;
  bool high = reaches_tens();
  if (q == 0 && !high) {
    --dec_exp;
  } else {
    out.digits += static_cast<char>('0' + q);
  }
  if (!compatible || dec_exp < -3 || dec_exp >= 8) high = low = false;
  while (!low && !high) {
    q = b.QuotientDigit(s);
    m.MultiplySmall(10);
    low = b.Compare(m) < 0;
    high = reaches_tens();
    out.digits += static_cast<char>('0' + q);
  }
  out.exponent = dec_exp + 1;
  if (high) {
    if (low) {
      b.ShiftLeft(1);
      const int difference = b.Compare(tens);
      if (difference == 0) {
        if ((out.digits.back() & 1) != 0) out.RoundUp();
      } else if (difference > 0) {
        out.RoundUp();
      }
    } else {
      out.RoundUp();
    }
  }
  return out;
}

// Java's layout of the digits: plain for 10^-3 <= |value| < 10^7, else d.dddE±n; at least one
// digit after the point.
std::string Layout(bool negative, const Digits& d) {
  std::string text = negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e > 0 && e < 8) {
    const int whole = std::min(n, e);
    text.append(d.digits, 0, static_cast<size_t>(whole));
    if (whole < e) {
      text.append(static_cast<size_t>(e - whole), '0');
      text += ".0";
    } else {
      text += '.';
      if (whole < n) {
        text.append(d.digits, static_cast<size_t>(whole));
      } else {
        text += '0';
      }
    }
  } else if (e <= 0 && e > -3) {
    text += "0.";
    text.append(static_cast<size_t>(-e), '0');
    text += d.digits;
  } else {
    text += d.digits[0];
    text += '.';
    if (n > 1) {
      text.append(d.digits, 1);
    } else {
      text += '0';
    }
    text += 'E';
    text += std::to_string(e - 1);
  }
  return text;
}

}  // namespace

std::string JavaIntToString(int32_t value, int32_t radix) {
  return SignedToString(value, radix);
}
std::string JavaLongToString(int64_t value, int32_t radix) {
  return SignedToString(value, radix);
}

std::string JavaIntToHexString(int32_t value) {
  return UnsignedToString(static_cast<uint32_t>(value), 16, false);
}
std::string JavaIntToOctalString(int32_t value) {
  return UnsignedToString(static_cast<uint32_t>(value), 8, false);
}
std::string JavaIntToBinaryString(int32_t value) {
  return UnsignedToString(static_cast<uint32_t>(value), 2, false);
}
std::string JavaLongToHexString(int64_t value) {
  return UnsignedToString(static_cast<uint64_t>(value), 16, false);
}
std::string JavaLongToOctalString(int64_t value) {
  return UnsignedToString(static_cast<uint64_t>(value), 8, false);
}
std::string JavaLongToBinaryString(int64_t value) {
  return UnsignedToString(static_cast<uint64_t>(value), 2, false);
}

JavaDigits JavaDigitsOf(double magnitude, DigitsFor use) {
  const auto bits = std::bit_cast<uint64_t>(magnitude) & ~(uint64_t{1} << 63);
  int bin_exp = static_cast<int>((bits >> kExpShift) & 0x7FF);
  uint64_t fract_bits = bits & ((uint64_t{1} << kExpShift) - 1);
  if (bin_exp == 0 && fract_bits == 0) return {"0", 0};
  int n_significant;
  if (bin_exp == 0) {
    const int leading_zeros = std::countl_zero(fract_bits);
    const int shift = leading_zeros - (63 - kExpShift);
    fract_bits <<= shift;
    bin_exp = 1 - shift;
    n_significant = 64 - leading_zeros;
  } else {
    fract_bits |= uint64_t{1} << kExpShift;
    n_significant = kExpShift + 1;
  }
  bin_exp -= 1023;
  const Digits d = Dtoa(bin_exp, fract_bits, n_significant, use == DigitsFor::kToString);
  return {d.digits, d.exponent};
}

std::string JavaDoubleToString(double value) {
  if (std::isnan(value)) return "NaN";
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return negative ? "-Infinity" : "Infinity";
  if (value == 0) return negative ? "-0.0" : "0.0";
  const JavaDigits d = JavaDigitsOf(value, DigitsFor::kToString);
  return Layout(negative, Digits{d.digits, d.exponent});
}

std::string JavaFloatToString(float value) {
  constexpr int kSingleExpShift = 23;
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  int bin_exp = static_cast<int>((bits >> kSingleExpShift) & 0xFF);
  uint32_t fract_bits = bits & ((1u << kSingleExpShift) - 1);
  if (bin_exp == 0xFF) {
    if (fract_bits != 0) return "NaN";
    return negative ? "-Infinity" : "Infinity";
  }
  int n_significant;
  if (bin_exp == 0) {
    if (fract_bits == 0) return negative ? "-0.0" : "0.0";
    const int leading_zeros = std::countl_zero(fract_bits);
    const int shift = leading_zeros - (31 - kSingleExpShift);
    fract_bits <<= shift;
    bin_exp = 1 - shift;
    n_significant = 32 - leading_zeros;
  } else {
    fract_bits |= 1u << kSingleExpShift;
    n_significant = kSingleExpShift + 1;
  }
  bin_exp -= 127;
  return Layout(negative, Dtoa(bin_exp, uint64_t{fract_bits} << (kExpShift - kSingleExpShift),
                               n_significant, true));
}

namespace {

constexpr const char* kNumberFormat = "java.lang.NumberFormatException";

template <typename T>
JavaParsed<T> Failure(std::string message) {
  JavaParsed<T> parsed;
  parsed.exception = kNumberFormat;
  parsed.message = std::move(message);
  return parsed;
}

template <typename T>
JavaParsed<T> ForInputString(std::string_view text, int32_t radix) {
  std::string message = "For input string: \"" + std::string(text) + "\"";
  if (radix != 10) message += " under radix " + std::to_string(radix);
  return Failure<T>(std::move(message));
}

int DigitValue(char c, int32_t radix) {
  int v = 99;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
  return v < radix ? v : -1;
}

// Digits accumulated as a negative number, whose range reaches one further than the positive.
template <typename T>
JavaParsed<T> ParseInteger(std::string_view text, int32_t radix) {
  if (radix < 2) {
    return Failure<T>("radix " + std::to_string(radix) + " less than Character.MIN_RADIX");
  }
  if (radix > 36) {
    return Failure<T>("radix " + std::to_string(radix) + " greater than Character.MAX_RADIX");
  }
  if (text.empty()) return ForInputString<T>(text, radix);
  bool negative = false;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    if (text.size() == 1) return ForInputString<T>(text, radix);
    i = 1;
  }
  using Wide = std::conditional_t<sizeof(T) == 4, int64_t, __int128>;
  const Wide limit =
      negative ? -static_cast<Wide>(std::numeric_limits<T>::min()) : std::numeric_limits<T>::max();
  Wide magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], radix);
    if (digit < 0) return ForInputString<T>(text, radix);
    magnitude = magnitude * radix + digit;
    if (magnitude > limit) return ForInputString<T>(text, radix);
  }
  JavaParsed<T> parsed;
  parsed.value = static_cast<T>(negative ? -magnitude : magnitude);
  return parsed;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number a text writes in Java's grammar, as a text strtod reads in every locale, or why
// it is not one: "NaN" and "Infinity" signed, decimal, or hexadecimal with its binary exponent.
struct FloatingText {
  bool ok = false;
  bool empty = false;
  bool multiple_points = false;
  std::string c_text;
};

FloatingText ReadFloatingText(std::string_view text) {
  FloatingText result;
  // Blanks are the characters up to the space, as String.trim takes them.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  if (text.empty()) {
    result.empty = true;
    return result;
  }
  std::string out;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') {
    if (text[0] == '-') out += '-';
    i = 1;
  }
  const std::string_view rest = text.substr(i);
  if (rest == "NaN" || rest == "Infinity") {
    // Java's NaN has no sign.
    result.ok = true;
    result.c_text = rest == "NaN" ? "nan" : out + "inf";
    return result;
  }
  // An optional type suffix ends a number.
  std::string_view body = rest;
  if (!body.empty() && std::string_view("fFdD").find(body.back()) != std::string_view::npos) {
    body.remove_suffix(1);
  }
  size_t j = 0;
  if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    j = 2;
    size_t digits = 0;
    out += "0x";
    while (j < body.size() && IsHexDigit(body[j])) {
      out += body[j++];
      ++digits;
    }
    if (j < body.size() && body[j] == '.') {
      out += body[j++];
      while (j < body.size() && IsHexDigit(body[j])) {
        out += body[j++];
        ++digits;
      }
    }
    if (digits == 0 || j >= body.size() || (body[j] != 'p' && body[j] != 'P')) return result;
    out += 'p';
    ++j;
  } else {
    size_t digits = 0;
    bool point = false;
    for (; j < body.size() && (IsDigit(body[j]) || body[j] == '.'); ++j) {
      if (body[j] == '.') {
        // Java names this mistake on its own.
        if (point) {
          result.multiple_points = true;
          return result;
        }
        point = true;
      } else {
        ++digits;
      }
      out += body[j];
    }
    if (digits == 0) return result;
    if (j == body.size()) {
      result.ok = true;
      result.c_text = out;
      return result;
    }
    if (body[j] != 'e' && body[j] != 'E') return result;
    out += 'e';
    ++j;
  }
  // The exponent: a sign and at least one digit, up to the end.
  if (j < body.size() && (body[j] == '-' || body[j] == '+')) out += body[j++];
  size_t exponent_digits = 0;
  while (j < body.size() && IsDigit(body[j])) {
    out += body[j++];
    ++exponent_digits;
  }
  if (exponent_digits == 0 || j != body.size()) return result;
  result.ok = true;
  result.c_text = out;
  return result;
}

template <typename T>
JavaParsed<T> ParseFloating(std::string_view text) {
  const FloatingText read = ReadFloatingText(text);
  if (read.empty) return Failure<T>("empty String");
  if (read.multiple_points) return Failure<T>("multiple points");
  if (!read.ok) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ')
      trimmed.remove_prefix(1);
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ')
      trimmed.remove_suffix(1);
    return ForInputString<T>(trimmed, 10);
  }
  // strtod and strtof round the exact value to nearest, ties to even, as Java does; the text
  // written above has no character that depends on the locale but the point, which the C
  // locale's strto*_l would take, so the point is swapped for the current locale's.
  std::string c_text = read.c_text;
  const char point = *std::localeconv()->decimal_point;
  std::replace(c_text.begin(), c_text.end(), '.', point);
  JavaParsed<T> parsed;
  if constexpr (sizeof(T) == 4) {
    parsed.value = std::strtof(c_text.c_str(), nullptr);
  } else {
    parsed.value = std::strtod(c_text.c_str(), nullptr);
  }
  return parsed;
}

}  // namespace

JavaParsed<int32_t> JavaParseInt(std::string_view text, int32_t radix) {
  return ParseInteger<int32_t>(text, radix);
}
JavaParsed<int64_t> JavaParseLong(std::string_view text, int32_t radix) {
  return ParseInteger<int64_t>(text, radix);
}
JavaParsed<double> JavaParseDouble(std::string_view text) {
  return ParseFloating<double>(text);
}
JavaParsed<float> JavaParseFloat(std::string_view text) {
  return ParseFloating<float>(text);
}

}  // namespace natives
