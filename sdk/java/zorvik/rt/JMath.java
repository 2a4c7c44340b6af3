package zorvik.rt;

/**
 * Math's functions where no native computes them. The float overloads are Java's own (abs, min,
 * max, signum, round); the double ones are exact where they only compare, round or scale, and
 * the rest (sqrt, sin, cos, tan, atan, atan2) are computed in float, within 2 float ulps of
 * Java's result cast to float (sin and cos for |x| up to 10000).
 */
public final class JMath {
  private JMath() {}

  private static final float HALF_PI = 1.57079633f;
  private static Object generator;

  public static float abs(float x) {
    return x <= 0f ? 0f - x : x;
  }

  public static float min(float a, float b) {
    return (float) min((double) a, (double) b);
  }

  public static float max(float a, float b) {
    return (float) max((double) a, (double) b);
  }

  public static float signum(float x) {
    return x > 0f ? 1f : x < 0f ? -1f : x;
  }

  public static float sqrt(float x) {
    if (x <= 0f) return 0f;
    // x = m * 4^e with m in [1, 4): sqrt(x) = sqrt(m) * 2^e, the scalings exact.
    float scale = 1f;
    while (x >= 4f) {
      x *= 0.25f;
      scale *= 2f;
    }
    while (x < 1f) {
      x *= 4f;
      scale *= 0.5f;
    }
    float y = 0.5f + 0.5f * x;
    for (int i = 0; i < 5; i++) y = 0.5f * (y + x / y);
    return y * scale;
  }

  public static float floor(float x) {
    if (x >= 8388608f || x <= -8388608f) return x;  // already whole
    float t = (int) x;
    return t > x ? t - 1f : t;
  }

  public static float ceil(float x) {
    if (x >= 8388608f || x <= -8388608f) return x;
    float t = (int) x;
    return t < x ? t + 1f : t;
  }

  public static float rint(float x) {
    float f = floor(x);
    float d = x - f;
    if (d > 0.5f || d == 0.5f && ((int) f & 1) != 0) return f + 1f;
    return f;
  }

  public static int round(float x) {
    float f = floor(x);
    return x - f >= 0.5f ? (int) f + 1 : (int) f;
  }

  public static float toRadians(float deg) {
    return deg * 0.0174532925f;
  }

  public static float toDegrees(float rad) {
    return rad * 57.2957795f;
  }

  // sin and cos: x = k * pi/2 + r with |r| <= pi/4. pi/2 is split into parts of 11 bits, so that
  // k * part is exact for |k| < 2^13 (|x| up to about 12800) and the subtractions lose nothing;
  // then the polynomials of the float math library.
  private static final float PIO2_1 = 1.5703125f, PIO2_2 = 4.8375129699707031e-04f,
      PIO2_3 = 7.5495336204767227e-08f, PIO2_4 = 2.5632829192545614e-12f;
  // Constants as a float and the float of what it misses.
  private static final float PIO4_HI = 7.8539818525e-01f, PIO4_LO = -2.1855694143e-08f;
  private static final float PIO2_HI = 1.5707963705e+00f, PIO2_LO = -4.3711388287e-08f;
  private static final float PI_HI = 3.1415927410e+00f, PI_LO = -8.7422776573e-08f;

  private static float sinPoly(float r) {
    float z = r * r;
    return r + r * z * (-1.6666667163e-01f + z * (8.3333337680e-03f + z * (-1.9841270114e-04f
        + z * (2.7557314297e-06f + z * (-2.5050759689e-08f + z * 1.5896910177e-10f)))));
  }

  private static float cosPoly(float r) {
    float z = r * r;
    return 1f - 0.5f * z + z * z * (4.1666667908e-02f + z * (-1.3888889225e-03f
        + z * (2.4801587642e-05f + z * (-2.7557314297e-07f + z * (2.0875723372e-09f
        + z * -1.1359647598e-11f)))));
  }

  private static int quadrant;

  private static float reduce(float x) {
    float kf = x * 0.636619772f;
    int k = (int) (kf < 0f ? kf - 0.5f : kf + 0.5f);
    float fk = k;
    quadrant = k & 3;
    return x - fk * PIO2_1 - fk * PIO2_2 - fk * PIO2_3 - fk * PIO2_4;
  }

  public static float sin(float x) {
    float r = reduce(x);
    switch (quadrant) {
      case 0: return sinPoly(r);
      case 1: return cosPoly(r);
      case 2: return 0f - sinPoly(r);
      default: return 0f - cosPoly(r);
    }
  }

  public static float cos(float x) {
    float r = reduce(x);
    switch (quadrant) {
      case 0: return cosPoly(r);
      case 1: return 0f - sinPoly(r);
      case 2: return 0f - cosPoly(r);
      default: return sinPoly(r);
    }
  }

  public static float tan(float x) {
    return sin(x) / cos(x);
  }

  /** atan for |t| <= tan(pi/8), by its series. */
  private static float atanSmall(float t) {
    float z = t * t;
    float s = 1f / 23f;
    for (int k = 21; k >= 1; k -= 2) s = 1f / k - z * s;
    return t * s;
  }

  public static float atan(float x) {
    boolean negative = x < 0f;
    if (negative) x = 0f - x;
    float r;
    if (x > 2.41421356f) {
      r = PIO2_HI - (atanSmall(1f / x) - PIO2_LO);
    } else if (x > 0.414213562f) {
      r = PIO4_HI + (atanSmall((x - 1f) / (x + 1f)) + PIO4_LO);
    } else {
      r = atanSmall(x);
    }
    return negative ? 0f - r : r;
  }

  public static float atan2(float y, float x) {
    if (x == 0f) {
      if (y > 0f) return HALF_PI;
      if (y < 0f) return 0f - HALF_PI;
      return 0f;
    }
    float a = atan(y / x);
    if (x > 0f) return a;
    return y >= 0f ? PI_HI + (a + PI_LO) : (a - PI_LO) - PI_HI;
  }

  public static double random() {
    if (generator == null) {
      generator = JRandom.make();
      JRandom.init(generator);
    }
    return JRandom.nextDouble(generator);
  }

  public static long abs(long x) {
    return x < 0 ? -x : x;
  }

  public static long min(long a, long b) {
    return a <= b ? a : b;
  }

  public static long max(long a, long b) {
    return a >= b ? a : b;
  }

  /** The quotient rounded toward negative infinity. */
  public static int floorDiv(int x, int y) {
    int q = x / y;
    return (x % y != 0 && (x ^ y) < 0) ? q - 1 : q;
  }

  /** The remainder with the divisor's sign: x - floorDiv(x, y) * y. */
  public static int floorMod(int x, int y) {
    int r = x % y;
    return (r != 0 && (r ^ y) < 0) ? r + y : r;
  }

  public static long floorDiv(long x, long y) {
    long q = x / y;
    return (x % y != 0 && (x ^ y) < 0) ? q - 1 : q;
  }

  public static long floorMod(long x, long y) {
    long r = x % y;
    return (r != 0 && (r ^ y) < 0) ? r + y : r;
  }

  public static int floorMod(long x, int y) {
    return (int) floorMod(x, (long) y);
  }

  public static double abs(double x) {
    return x <= 0.0 ? 0.0 - x : x;
  }

  public static double min(double a, double b) {
    if (a != a) return a;
    if (a == 0.0 && b == 0.0) return 1 / a < 0 ? a : b;  // -0.0 is the smaller zero
    return a <= b ? a : b;
  }

  public static double max(double a, double b) {
    if (a != a) return a;
    if (a == 0.0 && b == 0.0) return 1 / a > 0 ? a : b;
    return a >= b ? a : b;
  }

  public static double signum(double x) {
    return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : x;
  }

  // Beyond 2^52 every double is whole; NaN and the infinities are themselves.
  private static final double WHOLE = 4503599627370496.0;

  public static double floor(double x) {
    if (!(x < WHOLE && x > -WHOLE) || x == 0.0) return x;
    double t = (long) x;
    if (t > x) t -= 1.0;
    return t == 0.0 && x < 0.0 ? -0.0 : t;
  }

  public static double ceil(double x) {
    if (!(x < WHOLE && x > -WHOLE) || x == 0.0) return x;
    double t = (long) x;
    if (t < x) t += 1.0;
    return t == 0.0 && x < 0.0 ? -0.0 : t;
  }

  public static double rint(double x) {
    if (!(x < WHOLE && x > -WHOLE) || x == 0.0) return x;
    double f = floor(x);
    double d = x - f;
    double r = d > 0.5 || d == 0.5 && ((long) f & 1) != 0 ? f + 1.0 : f;
    return r == 0.0 && x < 0.0 ? -0.0 : r;
  }

  /** floor(x + 0.5) of the exact sum: x - floor(x) loses nothing below 2^52. */
  public static long round(double x) {
    double f = floor(x);
    return x - f >= 0.5 ? (long) f + 1 : (long) f;
  }

  public static double toRadians(double deg) {
    return deg * 0.017453292519943295;
  }

  public static double toDegrees(double rad) {
    return rad * 57.29577951308232;
  }

  public static double sqrt(double x) {
    return sqrt((float) x);
  }

  public static double sin(double x) {
    return sin((float) x);
  }

  public static double cos(double x) {
    return cos((float) x);
  }

  public static double tan(double x) {
    return tan((float) x);
  }

  public static double atan(double x) {
    return atan((float) x);
  }

  public static double atan2(double y, double x) {
    return atan2((float) y, (float) x);
  }
}
