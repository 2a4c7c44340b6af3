// Number formatting.
#include "natives/format.h"

#include <cmath>

namespace natives {
namespace {

std::string FormatMagnitude(uint64_t magnitude) {
  char digits[20];
  size_t n = sizeof digits;
  do {
    digits[--n] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return std::string(digits + n, sizeof digits - n);
}

}  // namespace

std::string FormatInt(int32_t n) {
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  std::string text = n < 0 ? "-" : "";
  text += FormatMagnitude(magnitude);
  return text;
}

std::string FormatFloat(float f) {
  // The integer part is taken in a wide integer so that large magnitudes print correctly; the
  // fraction is found in single precision as 1 + |fraction|, scaled to seven digits.
  const float whole = std::trunc(f);
  const float magnitude_whole = std::fabs(whole);
  std::string text = std::signbit(f) && f != 0.0f ? "-" : "";
  text += FormatMagnitude(static_cast<uint64_t>(magnitude_whole));
  if (magnitude_whole == std::fabs(f)) return text;
  const float g = f >= 0 ? (1.0f - whole) + f : (1.0f + whole) - f;
  const int32_t k = static_cast<int32_t>(g * 1000000.0f);
  std::string fraction = FormatMagnitude(static_cast<uint64_t>(k));
  fraction[0] = '.';
  text += fraction;
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace natives
