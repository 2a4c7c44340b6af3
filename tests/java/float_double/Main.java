// Java's float and double: IEEE arithmetic, comparisons with NaN and signed zeros, conversions in
// every direction with their saturation, and values kept in fields, statics and arrays.
public class Main {
  static final double[] DOUBLES = {
    0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3, 2.5, -2.5, 3.5, 1e10, -1e-10, 123456789.987654321,
    4.9e-324, 2.2250738585072014E-308, 1.7976931348623157e308, 9.007199254740993e15,
    2147483647.5, -2147483648.5, 9.3e18, -9.3e18, Double.NaN, Double.POSITIVE_INFINITY,
    Double.NEGATIVE_INFINITY, Math.PI, Math.E
  };
  static final float[] FLOATS = {
    0f, -0f, 1f, 0.1f, 1f / 3, -2.75f, 16777217f, 3.4028235e38f, 1.4e-45f, 1.17549435E-38f,
    2147483648f, -3e9f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY
  };

  static double sum;    // a static of two words
  double position = 0.5;
  float speed = 1.25f;

  static double scale(double v, float f, long n) {
    return v * f + n;
  }

  static String cmp(double a, double b) {
    return (a < b ? "<" : "") + (a <= b ? "<=" : "") + (a == b ? "==" : "") + (a != b ? "!=" : "")
        + (a >= b ? ">=" : "") + (a > b ? ">" : "") + Double.compare(a, b);
  }

  public static void main(String[] args) {
    for (double a : DOUBLES) {
      StringBuilder line = new StringBuilder();
      line.append(a).append(':');
      line.append(' ').append(-a).append(' ').append(a + 1).append(' ').append(a * a);
      line.append(' ').append(a / 3).append(' ').append(a % 2.5).append(' ').append(1 / a);
      line.append(' ').append((int) a).append(' ').append((long) a).append(' ').append((float) a);
      line.append(' ').append((char) a + 0).append(' ').append((byte) a).append(' ').append((short) a);
      line.append(' ').append(a != a).append(' ').append(cmp(a, 0.0)).append(' ').append(cmp(a, a));
      System.out.println(line.toString());
    }
    for (float f : FLOATS) {
      StringBuilder line = new StringBuilder();
      line.append(f).append(':');
      line.append(' ').append(-f).append(' ').append(f + 1).append(' ').append(f * f);
      line.append(' ').append(f / 3).append(' ').append(f % 2.5f).append(' ').append(1 / f);
      line.append(' ').append((int) f).append(' ').append((long) f).append(' ').append((double) f);
      line.append(' ').append(f == -f).append(' ').append(f < 1f).append(' ').append(f > 1f);
      line.append(' ').append(Float.compare(f, 0f)).append(' ').append(Float.isNaN(f));
      System.out.println(line.toString());
    }
    long[] longs = {0L, 1L, -1L, 9007199254740993L, Long.MAX_VALUE, Long.MIN_VALUE, 16777217L};
    for (long n : longs) {
      System.out.println("from long " + n + " " + (double) n + " " + (float) n);
    }
    int[] ints = {0, 7, -7, 16777217, Integer.MAX_VALUE, Integer.MIN_VALUE};
    for (int i : ints) {
      System.out.println("from int " + i + " " + (double) i + " " + (float) i + " " + i / 2.0);
    }
    double[] grid = new double[5];
    float[] small = new float[5];
    for (int i = 0; i < grid.length; i++) {
      grid[i] = i * 0.1;
      small[i] = (float) grid[i];
    }
    Main m = new Main();
    for (int step = 0; step < 10; step++) {
      m.position += m.speed * 0.1;
      m.speed *= 0.9f;
      sum += grid[step % 5] + small[step % 5];
    }
    System.out.println("fields " + m.position + " " + m.speed + " " + sum + " " + scale(sum, m.speed, 3L));
    double acc = 0;
    for (int i = 1; i <= 1000; i++) acc += 1.0 / i;
    float facc = 0;
    for (int i = 1; i <= 1000; i++) facc += 1f / i;
    System.out.println("harmonic " + acc + " " + facc);
    System.out.println("zeros " + (0.0 == -0.0) + " " + Double.compare(0.0, -0.0) + " " + (1 / -0.0)
        + " " + Math.min(0.0, -0.0) + " " + Math.max(-0.0, 0.0));
    System.out.println("sqrt " + Math.sqrt(2) + " " + Math.sqrt(-1) + " " + Math.floor(-2.5) + " "
        + Math.ceil(-2.5) + " " + Math.round(2.5) + " " + Math.round(-2.5) + " " + Math.abs(-0.0));
  }
}
