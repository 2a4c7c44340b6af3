// Java's 32-bit ints: overflow, division, shifts, narrowing and the idioms that rely on them.
public class Main {
  static final int[] EDGES = {
    0, 1, -1, 2, -2, 7, -7, 46341, -46341, 65535, 65536, 0x3FFFFFFF, 0x40000000, -0x40000000,
    -0x40000001, 0x7FFFFFFE, Integer.MAX_VALUE, Integer.MIN_VALUE, Integer.MIN_VALUE + 1,
    0x55555555, 0xAAAAAAAA, 0xDEADBEEF
  };
  static final int[] COUNTS = {0, 1, 5, 30, 31, 32, 33, 63, 64, -1, -31, 100};

  static int hash(int h) {
    h ^= h >>> 16;
    h *= 0x85EBCA6B;
    h ^= h >>> 13;
    h *= 0xC2B2AE35;
    return h ^ (h >>> 16);
  }

  public static void main(String[] args) {
    // The minimum search that starts at Integer.MAX_VALUE, and its mirror.
    int best = Integer.MAX_VALUE, worst = Integer.MIN_VALUE;
    int[] values = {5, 3, 9, 1000000, 77};
    for (int v : values) {
      if (v < best) best = v;
      if (v > worst) worst = v;
    }
    System.out.println("min " + best + " max " + worst);
    System.out.println("none " + Integer.MAX_VALUE + " " + Integer.MIN_VALUE);
    int big = 50000;
    System.out.println("50000*50000 " + big * big);
    System.out.println("hash " + "hello".hashCode() + " " + "Zorvik runs Java".hashCode() + " "
        + "".hashCode());
    int seed = 12345;
    for (int i = 0; i < 5; i++) {
      seed = seed * 1103515245 + 12345;
      System.out.println("lcg " + seed + " " + (seed >>> 16) + " " + hash(seed));
    }
    for (int a : EDGES) {
      StringBuilder line = new StringBuilder();
      line.append(a).append(':');
      line.append(' ').append(-a).append(' ').append(a + 1).append(' ').append(a - 1);
      line.append(' ').append(a * 3).append(' ').append(a * a).append(' ').append(a * -7);
      line.append(' ').append(~a).append(' ').append(Math.abs(a));
      line.append(' ').append((byte) a).append(' ').append((short) a).append(' ').append((int) (char) a);
      line.append(' ').append(a / 7).append(' ').append(a % 7).append(' ').append(a / -2);
      line.append(' ').append(a & 0xF0F0F0F0).append(' ').append(a | 0x0F0F0F0F).append(' ').append(a ^ -1);
      System.out.println(line.toString());
      for (int b : EDGES) {
        if (b != 0) {
          System.out.println("  / " + b + " " + a / b + " " + a % b + " " + Integer.compare(a, b)
              + (a < b ? " lt" : a == b ? " eq" : " gt") + " " + (a + b) + " " + (a - b) + " " + a * b);
        }
      }
      StringBuilder shifts = new StringBuilder("  <<");
      for (int c : COUNTS) shifts.append(' ').append(a << c).append('/').append(a >> c).append('/').append(a >>> c);
      System.out.println(shifts.toString());
    }
    int x = Integer.MAX_VALUE;
    x++;
    System.out.println("wrap " + x + " " + (x - 1) + " " + (Integer.MIN_VALUE / -1) + " "
        + (Integer.MIN_VALUE % -1) + " " + (-Integer.MIN_VALUE));
    x += 0x7FFFFFFF;
    x -= 100000;
    System.out.println("compound " + x);
    switch (x) {
      case Integer.MIN_VALUE: System.out.println("case min"); break;
      case -100001: System.out.println("case -100001"); break;
      case Integer.MAX_VALUE: System.out.println("case max"); break;
      default: System.out.println("case other"); break;
    }
    char c = (char) -1;
    byte by = (byte) 200;
    short sh = (short) 40000;
    System.out.println("narrow " + (int) c + " " + by + " " + sh + " " + (char) (c + 66) + " " + (by >>> 4) + " " + (sh >> 2));
  }
}
