// Java's 64-bit longs: arithmetic, division, shifts, comparisons and conversions, in locals,
// fields, statics, arrays, parameters and results.
public class Main {
  static final long[] EDGES = {
    0L, 1L, -1L, 2L, -3L, 1000000007L, 4294967295L, 4294967296L, -4294967296L, 0x7FFFFFFFL,
    0x80000000L, 0xFFFFFFFFL, 3037000499L, 3037000500L, 1L << 62, Long.MAX_VALUE, Long.MIN_VALUE,
    Long.MIN_VALUE + 1, 0x5555555555555555L, 0xDEADBEEFCAFEBABEL
  };
  static final int[] COUNTS = {0, 1, 31, 32, 33, 63, 64, 65, -1};

  static long total;  // a static of two words
  long field = -5L;   // a field of two words
  int after = 42;     // the word after it

  static long fnv(long[] data) {
    long h = 0xCBF29CE484222325L;
    for (long d : data) {
      for (int k = 0; k < 8; k++) {
        h ^= (d >>> (8 * k)) & 0xFF;
        h *= 0x100000001B3L;
      }
    }
    return h;
  }

  static long mix(long a, int b, long c) {
    return a * 31 + b - c;
  }

  public static void main(String[] args) {
    for (long a : EDGES) {
      StringBuilder line = new StringBuilder();
      line.append(a).append(':');
      line.append(' ').append(-a).append(' ').append(a + 1).append(' ').append(a - 1);
      line.append(' ').append(a * 3).append(' ').append(a * a).append(' ').append(~a);
      line.append(' ').append(a / 10).append(' ').append(a % 10).append(' ').append(a / -3);
      line.append(' ').append((int) a).append(' ').append((short) a).append(' ').append((float) a);
      line.append(' ').append((double) a).append(' ').append(Long.signum(a));
      line.append(' ').append(Math.abs(a)).append(' ').append(Math.max(a, -a));
      System.out.println(line.toString());
      for (long b : EDGES) {
        if (b != 0) {
          System.out.println("  / " + b + " " + a / b + " " + a % b + " " + Long.compare(a, b)
              + (a < b ? " lt" : a == b ? " eq" : " gt") + " " + (a + b) + " " + (a * b)
              + " " + (a & b) + " " + (a | b) + " " + (a ^ b));
        }
      }
      StringBuilder shifts = new StringBuilder("  <<");
      for (int c : COUNTS) {
        shifts.append(' ').append(a << c).append('/').append(a >> c).append('/').append(a >>> c);
      }
      System.out.println(shifts.toString());
    }
    int[] ints = {0, 1, -1, Integer.MAX_VALUE, Integer.MIN_VALUE, 123456789};
    for (int i : ints) {
      long w = i;
      long u = i & 0xFFFFFFFFL;
      System.out.println("widen " + w + " " + u + " " + (w << 32) + " " + (long) i * i + " " + (i * i));
    }
    long[] data = new long[16];
    long seed = 42;
    for (int i = 0; i < data.length; i++) {
      seed = seed * 6364136223846793005L + 1442695040888963407L;
      data[i] = seed;
    }
    System.out.println("lcg " + data[0] + " " + data[15] + " fnv " + fnv(data));
    Main m = new Main();
    m.field *= 3;
    m.field += Long.MAX_VALUE;
    total = mix(m.field, m.after, data[3]);
    total++;
    total <<= 3;
    System.out.println("fields " + m.field + " " + m.after + " " + total);
    long[][] grid = new long[3][4];
    grid[2][3] = Long.MIN_VALUE;
    grid[1][0] = grid[2][3] - 1;
    System.out.println("grid " + grid[2][3] + " " + grid[1][0] + " " + grid[0][0]);
    long n = 1;
    int steps = 0;
    while (n > 0) {
      n *= 3;
      steps++;
    }
    System.out.println("overflow after " + steps + " " + n);
    System.out.println("parse " + Long.parseLong("-9223372036854775808") + " " + Long.parseLong("123")
        + " " + Long.toString(255L) + " " + Long.toHexString(-1L)
        + " " + Long.MAX_VALUE + " " + Long.MIN_VALUE);
    switch ((int) (total >>> 60)) {
      case 0: System.out.println("top 0"); break;
      default: System.out.println("top " + (total >>> 60)); break;
    }
  }
}
