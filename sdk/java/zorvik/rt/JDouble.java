package zorvik.rt;

/** Double's questions about a value. */
public final class JDouble {
  private JDouble() {}

  public static boolean isNaN(double v) {
    return v != v;
  }

  public static boolean isInfinite(double v) {
    return v == Double.POSITIVE_INFINITY || v == Double.NEGATIVE_INFINITY;
  }

  public static boolean isFinite(double v) {
    return v - v == 0.0;
  }

  /** Java's total order: -0.0 below 0.0, NaN above everything and equal to itself. */
  public static int compare(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b && a != 0.0) return 0;
    int ka = a != a ? 2 : 1 / a < 0 ? 0 : 1;
    int kb = b != b ? 2 : 1 / b < 0 ? 0 : 1;
    return ka < kb ? -1 : ka == kb ? 0 : 1;
  }

  public static double max(double a, double b) {
    return JMath.max(a, b);
  }

  public static double min(double a, double b) {
    return JMath.min(a, b);
  }

  public static double sum(double a, double b) {
    return a + b;
  }

  // Double: a box, a one-element double chunk of its own (JObjects).
  public static Object valueOf(double v) {
    return JIntrinsics.box(7, v);
  }

  public static Object valueOf(String s) {
    return valueOf(Double.parseDouble(s));
  }

  static double value(Object self) {
    return ((double[]) self)[0];
  }

  public static int intValue(Object self) {
    return (int) value(self);
  }

  public static long longValue(Object self) {
    return (long) value(self);
  }

  public static float floatValue(Object self) {
    return (float) value(self);
  }

  public static double doubleValue(Object self) {
    return (double) value(self);
  }

  public static short shortValue(Object self) {
    return (short) value(self);
  }

  public static byte byteValue(Object self) {
    return (byte) value(self);
  }

  public static String toString(Object self) {
    return "" + value(self);
  }

  public static boolean equals(Object self, Object other) {
    return JObjects.equal(self, other);
  }

  public static int hashCode(Object self) {
    return JObjects.hash(self);
  }

  public static int compareTo(Object self, Double other) {
    return compare(value(self), value(other));
  }
}
