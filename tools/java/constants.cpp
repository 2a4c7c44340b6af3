// Building int and float constants from instructions.
#include "java/constants.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "vm/value.h"

namespace tools::java {

using vm::Op;

int32_t WrapTo31Bits(int64_t v) {
  const uint32_t low = static_cast<uint32_t>(v) & 0x7FFFFFFFu;
  return static_cast<int32_t>((low & 0x40000000u) ? (low | 0x80000000u) : low);
}

void EmitIntConstant(CodeBuffer& code, int32_t value) {
  const int32_t v = WrapTo31Bits(value);
  if (v >= -1 && v <= 5) {
    code.Emit(static_cast<Op>(static_cast<int>(Op::iconst_0) + v));
    return;
  }
  if (v >= -128 && v <= 127) {
    code.EmitU8(Op::bipush, static_cast<uint8_t>(v));
    return;
  }
  if (v >= -32768 && v <= 32767) {
    code.EmitU16(Op::sipush, static_cast<uint16_t>(v));
    return;
  }
  // A mask of k low bits: all ones shifted right logically.
  const uint32_t u = static_cast<uint32_t>(v);
  if (v > 0 && (u & (u + 1)) == 0) {
    code.Emit(Op::iconst_m1);
    code.EmitU8(Op::bipush, static_cast<uint8_t>(32 - std::popcount(u)));
    code.Emit(Op::iushr);
    return;
  }
  // A short number shifted left.
  const int zeros = std::countr_zero(u);
  if (zeros >= 1) {
    const int32_t base = v >> zeros;
    if (base >= -32768 && base <= 32767) {
      EmitIntConstant(code, base);
      code.EmitU8(Op::bipush, static_cast<uint8_t>(zeros));
      code.Emit(Op::ishl);
      return;
    }
  }
  // High and low halves: v = high * 65536 + low, low sign-extended so high stays short.
  const int32_t low = static_cast<int16_t>(u & 0xFFFF);
  const int32_t high = static_cast<int32_t>((int64_t{v} - low) >> 16);
  EmitIntConstant(code, high);
  code.EmitU8(Op::bipush, 16);
  code.Emit(Op::ishl);
  if (low != 0) {
    EmitIntConstant(code, low);
    code.Emit(Op::iadd);
  }
}

void EmitFloatConstant(CodeBuffer& code, float f) {
  const float held = vm::DecodeFloat(vm::EncodeFloat(f));
  const bool negative = std::signbit(held);
  const float magnitude = std::fabs(held);
  if (magnitude == 0.0f || magnitude == 1.0f || magnitude == 2.0f) {
    code.Emit(magnitude == 0.0f ? Op::fconst_0 : magnitude == 1.0f ? Op::fconst_1 : Op::fconst_2);
    if (negative) code.Emit(Op::fneg);
    return;
  }
  // magnitude = mantissa * 2^exponent with an odd mantissa below 2^24.
  int exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  int32_t mantissa = static_cast<int32_t>(std::ldexp(fraction, 24));
  exponent -= 24;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  EmitIntConstant(code, negative ? -mantissa : mantissa);
  code.Emit(Op::i2f);
  // Each step scales by at most 2^29, a power of two that a positive int holds; the products
  // stay exact because every intermediate lies between the mantissa and the result.
  while (exponent != 0) {
    const int step = exponent > 0 ? std::min(exponent, 29) : std::min(-exponent, 29);
    EmitIntConstant(code, int32_t{1} << step);
    code.Emit(Op::i2f);
    code.Emit(exponent > 0 ? Op::fmul : Op::fdiv);
    exponent += exponent > 0 ? -step : step;
  }
}

}  // namespace tools::java

namespace tools::java {

void EmitStringConstant(CodeBuffer& code, int number) {
  if (number < 128) {
    code.EmitU8(Op::ldc, static_cast<uint8_t>(number));
  } else {
    code.EmitU16(Op::ldc_w, static_cast<uint16_t>(number));
  }
}

}  // namespace tools::java
