package zorvik.rt;

/** Long's parsing and helpers. */
public final class JLong {
  private JLong() {}

  public static long parseLong(String s) {
    return parseLong(s, 10);
  }

  /** Digits accumulated as a negative number, which reaches Long.MIN_VALUE; overflow fails. */
  public static long parseLong(String s, int radix) {
    int n = s == null ? 0 : s.length();
    if (n == 0) Fail.number(s);
    int i = 0;
    boolean negative = false;
    char first = s.charAt(0);
    if (first == '-' || first == '+') {
      negative = first == '-';
      i = 1;
      if (n == 1) Fail.number(s);
    }
    long limit = negative ? Long.MIN_VALUE : -Long.MAX_VALUE;
    long lowest = limit / radix;
    long v = 0;
    for (; i < n; i++) {
      int d = JCharacter.digit(s.charAt(i), radix);
      if (d < 0 || v < lowest) Fail.number(s);
      v *= radix;
      if (v < limit + d) Fail.number(s);
      v -= d;
    }
    return negative ? v : -v;
  }

  public static Object valueOf(String s) {
    return valueOf(parseLong(s, 10));
  }

  public static int compare(long a, long b) {
    return a < b ? -1 : a == b ? 0 : 1;
  }

  public static int signum(long a) {
    return a < 0 ? -1 : a == 0 ? 0 : 1;
  }

  public static long max(long a, long b) {
    return a > b ? a : b;
  }

  public static long min(long a, long b) {
    return a < b ? a : b;
  }

  public static long sum(long a, long b) {
    return a + b;
  }

  public static int hashCode(long a) {
    return (int) (a ^ (a >>> 32));
  }

  // Long: a box, a one-element long chunk of its own (JObjects).
  public static Object valueOf(long v) {
    if (v >= -128 && v <= 127) {
      if (cache == null) cache = new Object[127 - (-128) + 1];
      int i = (int) v - (-128);
      if (cache[i] == null) cache[i] = JIntrinsics.box(11, v);
      return cache[i];
    }
    return JIntrinsics.box(11, v);
  }

  static long value(Object self) {
    return ((long[]) self)[0];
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

  public static int compareTo(Object self, Long other) {
    return compare(value(self), value(other));
  }

  private static Object[] cache;
}
