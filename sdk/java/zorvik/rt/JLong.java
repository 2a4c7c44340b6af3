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

  public static long valueOf(String s) {
    return parseLong(s, 10);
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
}
