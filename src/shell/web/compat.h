// What the web build's C++ library (emscripten 3.1.6, libc++ 13) lacks of C++20, supplied for
// the code compiled into the player; included before every source file of the web build by
// cmake/web.cmake, never by a source file.
#pragma once

#include <charconv>
#include <cstdio>
#include <system_error>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// Floating-point to_chars, fixed notation only (what natives/format.cpp asks for): musl's printf
// writes the exact digits, as to_chars does.
#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  if (format != chars_format::fixed) return {last, errc::invalid_argument};
  const int n = snprintf(first, static_cast<size_t>(last - first), "%.*f", precision, value);
  if (n < 0 || n >= last - first) return {last, errc::value_too_large};
  return {first + n, errc{}};
}
}  // namespace std
#endif
