package zorvik.rt;

/** Float's questions about a value. */
public final class JFloat {
  private JFloat() {}

  public static boolean isNaN(float v) {
    return v != v;
  }

  public static boolean isInfinite(float v) {
    return v == Float.POSITIVE_INFINITY || v == Float.NEGATIVE_INFINITY;
  }

  public static boolean isFinite(float v) {
    return v - v == 0f;
  }

  public static int compare(float a, float b) {
    return JDouble.compare(a, b);
  }

  public static float max(float a, float b) {
    return (float) JMath.max(a, b);
  }

  public static float min(float a, float b) {
    return (float) JMath.min(a, b);
  }

  public static float sum(float a, float b) {
    return a + b;
  }

  // Float: a box, a one-element float chunk of its own (JObjects).
  public static Object valueOf(float v) {
    return JIntrinsics.box(6, v);
  }

  static float value(Object self) {
    return ((float[]) self)[0];
  }

  public static Object valueOf(String s) {
    return valueOf(Float.parseFloat(s));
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

  public static int compareTo(Object self, Float other) {
    return compare(value(self), value(other));
  }
}
