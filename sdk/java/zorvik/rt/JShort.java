package zorvik.rt;

/** Short's boxes. */
public final class JShort {
  private JShort() {}

  public static int compare(short a, short b) {
    return a - b;
  }

  // Short: a box, a one-element short chunk of its own (JObjects).
  public static Object valueOf(short v) {
    return JIntrinsics.box(9, v);
  }

  static short value(Object self) {
    return ((short[]) self)[0];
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

  public static int compareTo(Object self, Short other) {
    return compare(value(self), value(other));
  }
}
