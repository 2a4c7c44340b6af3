package zorvik.rt;

import zorvik.ZvISL;

/**
 * java.util.Random with Java's sequence. A generator is a long[1] holding the 48-bit seed; each
 * step is Java's linear congruential step.
 */
public final class JRandom {
  private JRandom() {}

  private static final long MULTIPLIER = 0x5DEECE66DL;
  private static final long MASK = (1L << 48) - 1;
  private static long unseeded = 8682522807148012L;

  public static Object make() {
    return new long[1];
  }

  public static void init(Object self) {
    unseeded *= 1181783497276652981L;
    init(self, unseeded ^ new ZvISL().millis());
  }

  public static void init(Object self, long seed) {
    setSeed(self, seed);
  }

  public static void setSeed(Object self, long seed) {
    ((long[]) self)[0] = (seed ^ MULTIPLIER) & MASK;
  }

  private static int next(Object self, int bits) {
    long[] a = (long[]) self;
    long s = (a[0] * MULTIPLIER + 0xBL) & MASK;
    a[0] = s;
    return (int) (s >>> (48 - bits));
  }

  public static int nextInt(Object self) {
    return next(self, 32);
  }

  public static int nextInt(Object self, int bound) {
    if (bound <= 0) Fail.argument("bound must be positive");
    int r = next(self, 31);
    int m = bound - 1;
    if ((bound & m) == 0) return (int) ((bound * (long) r) >> 31);
    for (int u = r; u - (r = u % bound) + m < 0; u = next(self, 31)) {
    }
    return r;
  }

  public static long nextLong(Object self) {
    return ((long) next(self, 32) << 32) + next(self, 32);
  }

  public static boolean nextBoolean(Object self) {
    return next(self, 1) != 0;
  }

  public static float nextFloat(Object self) {
    return next(self, 24) / (float) (1 << 24);
  }

  public static double nextDouble(Object self) {
    return (((long) next(self, 26) << 27) + next(self, 27)) * 0x1.0p-53;
  }
}
