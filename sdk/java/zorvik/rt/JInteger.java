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

  public static int valueOf(String s) {
    return parseInt(s, 10);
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
}
