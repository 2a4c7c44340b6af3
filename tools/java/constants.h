// Numbers that no single instruction holds. The runtime's only constants are the strings, so ints
// beyond sipush's range are built from shorter ones and floats from an integer mantissa scaled by
// powers of two, each in the shortest sequence the converter knows.
#pragma once

#include <cstdint>

#include "java/code_buffer.h"

namespace tools::java {

// The int as the runtime's 31-bit arithmetic holds it: bit 30 is the sign.
int32_t WrapTo31Bits(int64_t v);

// Pushes v taken modulo 2^31 (as every integer result of the runtime is).
void EmitIntConstant(CodeBuffer& code, int32_t v);

// Pushes the float the runtime makes of f: exact within the runtime's float range; tiny
// magnitudes become zero, huge ones and infinities the largest magnitude, NaN zero.
void EmitFloatConstant(CodeBuffer& code, float f);

}  // namespace tools::java

namespace tools::java {

// Pushes string k of the image: ldc below 128, ldc_w above.
void EmitStringConstant(CodeBuffer& code, int number);

}  // namespace tools::java
