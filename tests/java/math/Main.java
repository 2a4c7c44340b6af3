// Numbers and Math: float functions within 2 ulps of Java's (printed at a precision they agree
// on), rounding, float abs, min and max.
public class Main {
  static int q(float v) {
    return Math.round(v * 1000f);
  }

  public static void main(String[] args) {
    float[] xs = {0f, 0.5f, -0.5f, 1f, -1f, 2.5f, -2.5f, 3.14159f, 10f, -77.7f, 100.25f, 1234.5f, 0.001f};
    for (int i = 0; i < xs.length; i++) {
      float x = xs[i];
      float ax = Math.abs(x);
      System.out.println(i + " " + q((float) Math.sqrt(ax)) + " " + q((float) Math.sin(x)) + " " + q((float) Math.cos(x)) + " "
          + q((float) Math.atan2(x, 1.5f)) + " " + q((float) Math.atan2(-1f, x)) + " " + q((float) Math.atan(x)) + " "
          + (int) Math.floor(x) + " " + (int) Math.ceil(x) + " " + Math.round(x) + " " + q(ax) + " "
          + q((float) Math.min(x, 0.25f)) + " " + q((float) Math.max(x, 0.25f)) + " " + q((float) Math.toRadians(x)) + " "
          + q((float) Math.toDegrees(x) / 100) + " " + q((float) Math.signum(x)) + " " + q((float) (x * Math.PI)));
    }
    int hits = 0;
    for (int i = 1; i < 2000; i++) {
      float v = i * 0.37f;
      float r = (float) Math.sqrt(v);
      if (Math.abs(r * r - v) <= v * 0.000001f) hits++;
    }
    System.out.println("sqrt " + hits);
    System.out.println(Math.abs(-5) + " " + Math.min(3, -4) + " " + Math.max(3, -4));
    // Floored division and modulus against Java's, every sign pair and the extremes.
    int[] ns = {7, -7, 6, -6, 0, Integer.MIN_VALUE, Integer.MAX_VALUE};
    int[] ds = {3, -3, 1, -1, 7};
    for (int n : ns) {
      StringBuilder line = new StringBuilder();
      for (int d : ds) {
        line.append(Math.floorDiv(n, d)).append('/').append(Math.floorMod(n, d)).append(' ');
        line.append(Math.floorDiv((long) n * 3, (long) d)).append('/').append(Math.floorMod((long) n - 1, d)).append(' ');
      }
      System.out.println(line);
    }
    System.out.println(Double.valueOf("2.5e-3") + " " + Float.valueOf("-1.25") + " " + Integer.valueOf("-42") + " " + Long.valueOf("9000000000"));
  }
}
