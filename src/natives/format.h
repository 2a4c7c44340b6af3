// Decimal texts of integers and floats, as the string buffer and the print stream write them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace natives {

// No leading zeros; a minus sign for negative numbers; at most 11 characters.
std::string FormatInt(int32_t n);
// The same text written into room of the caller's, which it lies in.
using IntText = std::array<char, 11>;
std::string_view FormatInt(int32_t n, IntText& room);
// The integer part, then at most six fraction digits with trailing zeros removed ("3.05", "2",
// "-0.5"). Magnitudes of 2^31 and more keep their whole integer part.
std::string FormatFloat(float f);

}  // namespace natives
