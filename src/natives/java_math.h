// Java's Math on doubles and floats where C's functions differ from it: rounding, signs of zero,
// NaN, and pow's cases with infinite or NaN exponents. The functions C computes as Java
// documents (sqrt exactly, the others within Java's error bounds) are C's.
#pragma once

#include <cstdint>

namespace natives {

// Nearest whole number, halves up; NaN gives 0, and results beyond the type saturate.
int64_t JavaRound(double x);
int32_t JavaRound(float x);
double JavaPow(double x, double y);
double JavaSignum(double x);
float JavaSignum(float x);
// NaN when either is NaN; -0.0 is below 0.0.
double JavaMin(double a, double b);
double JavaMax(double a, double b);
float JavaMin(float a, float b);
float JavaMax(float a, float b);
double JavaToRadians(double degrees);
double JavaToDegrees(double radians);

}  // namespace natives
