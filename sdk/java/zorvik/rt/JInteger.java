package zorvik.rt;

/** Integer's parsing and helpers. */
public final class JInteger {
  private JInteger() {}

  public static int parseInt(String s) {
    return parseInt(s, 10);
  }

  public static int parseInt(String s, int radix) {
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
    // Digits accumulate as a negative number, which reaches Integer.MIN_VALUE; overflow fails.
    int limit = negative ? Integer.MIN_VALUE : -Integer.MAX_VALUE;
    int lowest = limit / radix;
    int v = 0;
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
    return valueOf(parseInt(s, 10));
  }

  public static int compare(int a, int b) {
    return a < b ? -1 : a == b ? 0 : 1;
  }

  public static int signum(int a) {
    return a < 0 ? -1 : a == 0 ? 0 : 1;
  }

  public static int max(int a, int b) {
    return a > b ? a : b;
  }

  public static int min(int a, int b) {
    return a < b ? a : b;
  }

  public static int sum(int a, int b) {
    return a + b;
  }

  // Integer: a box, a one-element int chunk of its own (JObjects).
  public static Object valueOf(int v) {
    if (v >= -128 && v <= 127) {
      if (cache == null) cache = new Object[127 - (-128) + 1];
      int i = (int) v - (-128);
      if (cache[i] == null) cache[i] = JIntrinsics.box(10, v);
      return cache[i];
    }
    return JIntrinsics.box(10, v);
  }

  static int value(Object self) {
    return ((int[]) self)[0];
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

  public static int compareTo(Object self, Integer other) {
    return compare(value(self), value(other));
  }

  // Boxes of -128..127 are made once: Java's valueOf gives the same box for them.
  private static Object[] cache;
}
