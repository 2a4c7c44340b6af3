// Number formatting.
#include "natives/format.h"

#include <charconv>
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

// The exact decimal digits of a float that holds a whole number; every such float up to the
// largest finite one (39 digits) is written without rounding.
std::string FormatWhole(float whole) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(whole),
                                    std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatInt(int32_t n) {
  IntText room;
  return std::string(FormatInt(n, room));
}

std::string_view FormatInt(int32_t n, IntText& room) {
  const auto result = std::to_chars(room.data(), room.data() + room.size(), n);
  return std::string_view(room.data(), static_cast<size_t>(result.ptr - room.data()));
}

std::string FormatFloat(float f) {
  // The integer part is written from the float itself, so magnitudes beyond 32 bits keep their
  // digits; the fraction is found in single precision as 1 + |fraction|, scaled to seven digits
  // whose first (the 1) becomes the point.
  const float magnitude = std::fabs(f);
  const float whole = std::trunc(magnitude);
  std::string text = FormatWhole(whole);
  if (std::isfinite(f) && whole != magnitude) {
    const float g = f >= 0 ? (1.0f - whole) + f : (1.0f - whole) - f;
    std::string fraction = FormatMagnitude(static_cast<uint64_t>(g * 1000000.0f));
    fraction[0] = '.';
    text += fraction;
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A value between -1 and 0 keeps its sign; one that prints as plain 0 does not.
  if (std::signbit(f) && text != "0" && !std::isnan(f)) text.insert(text.begin(), '-');
  return text;
}

}  // namespace natives
