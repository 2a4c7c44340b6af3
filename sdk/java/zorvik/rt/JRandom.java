package zorvik.rt;

import zorvik.ZvISL;

/**
 * java.util.Random with Java's sequence. A generator is an int[4]: the 48-bit seed in four 12-bit
 * limbs, lowest first, so that every product of the linear congruential step fits the runtime's
 * 31-bit ints.
 */
public final class JRandom {
  private JRandom() {}

  // The multiplier 0x5DEECE66D in 12-bit limbs (the top limb is 0).
  private static final int M0 = 0x66D, M1 = 0xECE, M2 = 0x5DE;
  private static int unseeded;

  public static Object make() {
    return new int[4];
  }

  public static void init(Object self) {
    unseeded += 0x2545F49;
    init(self, unseeded ^ new ZvISL().millis());
  }

  public static void init(Object self, int seed) {
    setSeed(self, seed);
  }

  /** The seed as Java's long of this int (sign-extended), scrambled as Java does. */
  public static void setSeed(Object self, int seed) {
    int[] a = (int[]) self;
    a[0] = (seed & 0xFFF) ^ M0;
    a[1] = (seed >> 12 & 0xFFF) ^ M1;
    a[2] = (seed >> 24 & 0xFFF) ^ M2;
    a[3] = seed < 0 ? 0xFFF : 0;
  }

  /** One step; gives the top 30 bits of the new seed (seed >>> 18). */
  private static int step(int[] a) {
    int a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    int r = a0 * M0 + 0xB;
    a[0] = r & 0xFFF;
    r = (r >> 12) + a0 * M1 + a1 * M0;
    a[1] = r & 0xFFF;
    r = (r >> 12) + a0 * M2 + a1 * M1 + a2 * M0;
    a[2] = r & 0xFFF;
    r = (r >> 12) + a1 * M2 + a2 * M1 + a3 * M0;
    a[3] = r & 0xFFF;
    return a[3] << 18 | a[2] << 6 | a[1] >> 6;
  }

  /** next(bits) for bits up to 30. */
  private static int next(int[] a, int bits) {
    return step(a) >> (30 - bits);
  }

  /** Java's next(32) keeps 32 bits; the runtime keeps the low 31 of them. */
  public static int nextInt(Object self) {
    int[] a = (int[]) self;
    int top = step(a);
    int low = (top & 0x0FFFFFFF) << 2 | (a[1] >> 4) & 3;
    return (top >> 28 & 1) != 0 ? low - 0x40000000 : low;
  }

  public static int nextInt(Object self, int bound) {
    if (bound <= 0) Fail.argument("bound must be positive");
    int[] a = (int[]) self;
    if ((bound & -bound) == bound) {
      int k = 0;
      while ((1 << k) != bound) k++;
      return k == 0 ? (step(a) & 0) : next(a, k);
    }
    int m = bound - 1;
    while (true) {
      // u = next(31) = 2 * hi + lo, too wide for an int; r = u % bound.
      int hi = step(a);
      int lo = a[1] >> 5 & 1;
      int t = hi % bound;
      int r = t >= bound - t ? t - (bound - t) : t + t;
      if (lo == 1) r = r == m ? 0 : r + 1;
      // Java keeps u unless u - r + m overflows 32 bits.
      int dh = hi + ((lo - r) >> 1);
      int dl = (lo - r) & 1;
      int s = dl + bound;
      int k = 0x3FFFFFFF - (s >> 1);
      boolean reject = (s & 1) != 0 ? dh > k : dh - 1 > k;
      if (!reject) return r;
    }
  }

  public static boolean nextBoolean(Object self) {
    return next((int[]) self, 1) != 0;
  }

  public static float nextFloat(Object self) {
    return next((int[]) self, 24) / (float) (1 << 24);
  }
}
