package zorvik.rt;

/** Byte's boxes. */
public final class JByte {
  private JByte() {}

  public static int compare(byte a, byte b) {
    return a - b;
  }

  // Byte: a box, a one-element byte chunk of its own (JObjects).
  public static Object valueOf(byte v) {
    return JIntrinsics.box(8, v);
  }

  static byte value(Object self) {
    return ((byte[]) self)[0];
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

  public static int compareTo(Object self, Byte other) {
    return compare(value(self), value(other));
  }
}
