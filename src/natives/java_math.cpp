// JavaMath (class 28): java.lang.Math on doubles (and the float forms of round, abs, signum,
// min and max), for programs built from Java. No method reads its receiver: the converter
// passes the empty text, as for every static method.
#include "natives/java_math.h"

#include <cmath>
#include <limits>

#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/stack.h"

namespace natives {

namespace {

template <typename Int, typename Float>
Int Round(Float x) {
  if (std::isnan(x)) return 0;
  Float r = std::floor(x);
  // x - floor(x) is exact: both lie in the same binade or x is whole.
  if (x - r >= Float{0.5}) r += 1;
  if (r >= static_cast<Float>(std::numeric_limits<Int>::max())) {
    return std::numeric_limits<Int>::max();
  }
  if (r <= static_cast<Float>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  return static_cast<Int>(r);
}

template <typename Float>
Float Signum(Float x) {
  if (x == 0 || std::isnan(x)) return x;
  return std::copysign(Float{1}, x);
}

template <typename Float>
Float Min(Float a, Float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<Float>::quiet_NaN();
  if (a == 0 && b == 0) return std::signbit(a) ? a : b;
  return a <= b ? a : b;
}
template <typename Float>
Float Max(Float a, Float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<Float>::quiet_NaN();
  if (a == 0 && b == 0) return std::signbit(a) ? b : a;
  return a >= b ? a : b;
}

// The words of a one-argument double method: receiver, then the double.
template <double (*F)(double)>
void Unary(NativeCall& call) {
  RequireArgs(call);
  const double x = PopDouble(call);
  call.stack.Pop();
  PushDouble(call, F(x));
}
template <double (*F)(double, double)>
void Binary(NativeCall& call) {
  RequireArgs(call);
  const double y = PopDouble(call);
  const double x = PopDouble(call);
  call.stack.Pop();
  PushDouble(call, F(x, y));
}

// C's functions by value, so that one template serves them and Java's own. C's double cbrt,
// log10, sinh, cosh and tanh may be off by two units in the last place or more, beyond what
// Java allows cbrt and log10 (one): those are computed in long double and rounded once.
double Sqrt(double x) {
  return std::sqrt(x);
}
double Cbrt(double x) {
  return static_cast<double>(std::cbrt(static_cast<long double>(x)));
}
double Exp(double x) {
  return std::exp(x);
}
double Log(double x) {
  return std::log(x);
}
double Log10(double x) {
  return static_cast<double>(std::log10(static_cast<long double>(x)));
}
double Sin(double x) {
  return std::sin(x);
}
double Cos(double x) {
  return std::cos(x);
}
double Tan(double x) {
  return std::tan(x);
}
double Asin(double x) {
  return std::asin(x);
}
double Acos(double x) {
  return std::acos(x);
}
double Atan(double x) {
  return std::atan(x);
}
double Sinh(double x) {
  return static_cast<double>(std::sinh(static_cast<long double>(x)));
}
double Cosh(double x) {
  return static_cast<double>(std::cosh(static_cast<long double>(x)));
}
double Tanh(double x) {
  return static_cast<double>(std::tanh(static_cast<long double>(x)));
}
double Expm1(double x) {
  return std::expm1(x);
}
double Log1p(double x) {
  return std::log1p(x);
}
double Floor(double x) {
  return std::floor(x);
}
double Ceil(double x) {
  return std::ceil(x);
}
double Rint(double x) {
  return std::nearbyint(x);
}  // ties to even in the default mode
double Abs(double x) {
  return std::fabs(x);
}
double Atan2(double y, double x) {
  return std::atan2(y, x);
}
double Hypot(double x, double y) {
  return std::hypot(x, y);
}
double Remainder(double x, double y) {
  return std::remainder(x, y);
}
double SignumD(double x) {
  return JavaSignum(x);
}
double MinD(double a, double b) {
  return JavaMin(a, b);
}
double MaxD(double a, double b) {
  return JavaMax(a, b);
}

}  // namespace

int64_t JavaRound(double x) {
  return Round<int64_t>(x);
}
int32_t JavaRound(float x) {
  return Round<int32_t>(x);
}

double JavaPow(double x, double y) {
  // C gives 1 for these; Java gives NaN.
  if (std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(y) && std::fabs(x) == 1) return std::numeric_limits<double>::quiet_NaN();
  return std::pow(x, y);
}

double JavaSignum(double x) {
  return Signum(x);
}
float JavaSignum(float x) {
  return Signum(x);
}
double JavaMin(double a, double b) {
  return Min(a, b);
}
double JavaMax(double a, double b) {
  return Max(a, b);
}
float JavaMin(float a, float b) {
  return Min(a, b);
}
float JavaMax(float a, float b) {
  return Max(a, b);
}

double JavaToRadians(double degrees) {
  return degrees * 0.017453292519943295;
}
double JavaToDegrees(double radians) {
  return radians * 57.29577951308232;
}

void MathSqrt(NativeCall& call) {
  Unary<Sqrt>(call);
}
void MathCbrt(NativeCall& call) {
  Unary<Cbrt>(call);
}
void MathPow(NativeCall& call) {
  Binary<JavaPow>(call);
}
void MathExp(NativeCall& call) {
  Unary<Exp>(call);
}
void MathLog(NativeCall& call) {
  Unary<Log>(call);
}
void MathLog10(NativeCall& call) {
  Unary<Log10>(call);
}
void MathSin(NativeCall& call) {
  Unary<Sin>(call);
}
void MathCos(NativeCall& call) {
  Unary<Cos>(call);
}
void MathTan(NativeCall& call) {
  Unary<Tan>(call);
}
void MathAsin(NativeCall& call) {
  Unary<Asin>(call);
}
void MathAcos(NativeCall& call) {
  Unary<Acos>(call);
}
void MathAtan(NativeCall& call) {
  Unary<Atan>(call);
}
void MathAtan2(NativeCall& call) {
  Binary<Atan2>(call);
}
void MathSinh(NativeCall& call) {
  Unary<Sinh>(call);
}
void MathCosh(NativeCall& call) {
  Unary<Cosh>(call);
}
void MathTanh(NativeCall& call) {
  Unary<Tanh>(call);
}
void MathHypot(NativeCall& call) {
  Binary<Hypot>(call);
}
void MathExpm1(NativeCall& call) {
  Unary<Expm1>(call);
}
void MathLog1p(NativeCall& call) {
  Unary<Log1p>(call);
}
void MathFloor(NativeCall& call) {
  Unary<Floor>(call);
}
void MathCeil(NativeCall& call) {
  Unary<Ceil>(call);
}
void MathRint(NativeCall& call) {
  Unary<Rint>(call);
}
void MathAbs(NativeCall& call) {
  Unary<Abs>(call);
}
void MathSignum(NativeCall& call) {
  Unary<SignumD>(call);
}
void MathToRadians(NativeCall& call) {
  Unary<JavaToRadians>(call);
}
void MathToDegrees(NativeCall& call) {
  Unary<JavaToDegrees>(call);
}
void MathIEEEremainder(NativeCall& call) {
  Binary<Remainder>(call);
}
void MathMin(NativeCall& call) {
  Binary<MinD>(call);
}
void MathMax(NativeCall& call) {
  Binary<MaxD>(call);
}

void MathRoundDouble(NativeCall& call) {
  RequireArgs(call);
  const double x = PopDouble(call);
  call.stack.Pop();
  PushLong(call, JavaRound(x));
}

// The float forms: receiver, then one or two floats.
void MathRoundFloat(NativeCall& call) {
  RequireArgs(call);
  const float x = PopFloat(call);
  call.stack.Pop();
  PushInt(call, JavaRound(x));
}
void MathAbsFloat(NativeCall& call) {
  RequireArgs(call);
  const float x = PopFloat(call);
  call.stack.Pop();
  PushFloat(call, std::fabs(x));
}
void MathSignumFloat(NativeCall& call) {
  RequireArgs(call);
  const float x = PopFloat(call);
  call.stack.Pop();
  PushFloat(call, JavaSignum(x));
}
void MathMinFloat(NativeCall& call) {
  RequireArgs(call);
  const float b = PopFloat(call);
  const float a = PopFloat(call);
  call.stack.Pop();
  PushFloat(call, JavaMin(a, b));
}
void MathMaxFloat(NativeCall& call) {
  RequireArgs(call);
  const float b = PopFloat(call);
  const float a = PopFloat(call);
  call.stack.Pop();
  PushFloat(call, JavaMax(a, b));
}

}  // namespace natives
