// FormatInt and FormatFloat on their own: the examples of the string buffer's documentation, the
// sign of values between -1 and 0, and magnitudes beyond 32-bit integers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

#include "natives/format.h"

namespace {

TEST(Format, Integers) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-5, "-5"},
      {1000000000, "1000000000"},
      {-1073741824, "-1073741824"},
      {INT32_MIN, "-2147483648"},
      {INT32_MAX, "2147483647"},
  };
  for (const auto& [n, text] : cases)
    EXPECT_EQ(natives::FormatInt(n), text) << n;
}

TEST(Format, Floats) {
  const std::pair<float, const char*> cases[] = {
      {3.05f, "3.05"},
      {2.0f, "2"},
      {0.5f, "0.5"},
      {10.125f, "10.125"},
      {-2.25f, "-2.25"},
      {1.5f, "1.5"},
      {100.0f, "100"},
      {0.001f, "0.001"},
      {0.0f, "0"},
      {-0.0f, "0"},
      // Between -1 and 0 the sign stays; a value too small for six digits is plain 0.
      {-0.5f, "-0.5"},
      {-0.25f, "-0.25"},
      {-1e-7f, "0"},
      // At most six fraction digits, truncated.
      {1.0f / 3.0f, "0.333333"},
      {123456.7f, "123456.703125"},
      // Whole integer parts beyond 32 bits.
      {2147483648.0f, "2147483648"},
      {-3e9f, "-3000000000"},
      {1099511627776.0f, "1099511627776"},
      {18446744073709551616.0f, "18446744073709551616"},
      {FLT_MAX, "340282346638528859811704183484516925440"},
  };
  for (const auto& [f, text] : cases)
    EXPECT_EQ(natives::FormatFloat(f), text) << f;
}

}  // namespace
