// The value word: one 32-bit word per local, operand, field and int or reference element.
//
//   bit 31 30 29 ........................... 0
//       1  0  heap handle                       heap reference
//       1  1  string number                     image reference
//       0  s  31-bit two's complement integer   (s is the sign)
//       0  s  float: IEEE sign in bit 30, pattern bits 29..0 (the top exponent bit dropped)
//       s  s  32-bit two's complement integer   (iconst_m1, bipush, int array loads)
//   null is the word 0.
#pragma once

#include <bit>
#include <cstdint>

namespace vm {

using Word = uint32_t;

constexpr Word kHeapTag = 0x80000000u;
constexpr Word kImageTag = 0xC0000000u;
constexpr Word kTagMask = 0xC0000000u;
constexpr Word kPayloadMask = 0x3FFFFFFFu;

constexpr bool IsHeapReference(Word w) {
  return (w & kTagMask) == kHeapTag;
}
constexpr bool IsImageReference(Word w) {
  return (w & kTagMask) == kImageTag;
}
constexpr Word HeapReference(uint32_t handle) {
  return kHeapTag | handle;
}
constexpr Word ImageReference(uint32_t number) {
  return kImageTag | number;
}

// Both integer forms decode alike: a set bit 30 (the 31-bit sign) is copied into bit 31.
constexpr int32_t DecodeInt(Word w) {
  return static_cast<int32_t>(w | ((w & 0x40000000u) << 1));
}

// The form every arithmetic result is stored in.
constexpr Word IntResult(uint32_t r) {
  return r & 0x7FFFFFFFu;
}

constexpr Word EncodeInt(uint32_t v) {
  return (v & 0x80000000u) ? ((v | 0x40000000u) & 0x7FFFFFFFu) : (v & 0x3FFFFFFFu);
}

// Floats keep exponent fields 64 to 191 exactly. Outside that range the word cannot hold the
// number, so zero and two get codes of their own (the low 30 bits 0 and 0x20000000, which would
// otherwise mean exactly 2.0 and 2^-63), tiny magnitudes flush to zero and huge ones saturate.
constexpr Word kFloatTwoCode = 0x20000000u;
constexpr Word kFloatMaxMagnitude = 0x1FFFFFFFu;  // exponent field 191, mantissa all ones

// The word keeps the low 7 bits of the exponent field, and for 64..191 the dropped top bit is the
// inverse of the kept one (bit 29). Shifting the word left by one puts the sign in place and a
// copy of bit 29 where the top exponent bit goes: flipping that copy restores it, and the low 30
// bits come from the word itself. The two special codes have no bits below bit 29: for them the
// shifted word alone is the pattern (0 stays 0, 0x20000000 becomes 2.0's 0x40000000).
constexpr uint32_t DecodeFloatPattern(Word w) {
  const uint32_t doubled = w << 1;
  const uint32_t pattern = ((doubled ^ 0x40000000u) & 0xC0000000u) | (w & 0x3FFFFFFFu);
  return (w & 0x1FFFFFFFu) != 0 ? pattern : doubled;  // +-0.0 and +-2.0
}

constexpr Word EncodeFloatPattern(uint32_t pattern) {
  const Word sign = (pattern >> 1) & 0x40000000u;
  const uint32_t magnitude = pattern & 0x7FFFFFFFu;
  // The common case first: exponent field 64 to 191, not one of the two special codes.
  if (magnitude - 0x20000001u < 0x3FFFFFFFu && magnitude != 0x40000000u) [[likely]] {
    return sign | (magnitude & 0x3FFFFFFFu);
  }
  const uint32_t exponent = magnitude >> 23;
  if (magnitude > 0x7F800000u) return 0;                       // NaN
  if (magnitude == 0x40000000u) return sign | kFloatTwoCode;   // exactly 2.0
  if (exponent < 64 || magnitude == 0x20000000u) return sign;  // at most 2^-63
  if (exponent >= 192) return sign | kFloatMaxMagnitude;       // 2^65 and more, infinity
  return sign | (magnitude & 0x3FFFFFFFu);
}

inline float DecodeFloat(Word w) {
  return std::bit_cast<float>(DecodeFloatPattern(w));
}
inline Word EncodeFloat(float f) {
  return EncodeFloatPattern(std::bit_cast<uint32_t>(f));
}

}  // namespace vm
