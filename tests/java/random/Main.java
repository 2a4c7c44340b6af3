// java.util.Random: Java's sequence for a seed, bounds that are powers of two and not, ints,
// longs, floats, doubles and booleans.
import java.util.Random;

public class Main {
  public static void main(String[] args) {
    long[] seeds = {0, 1, 42, -1, 123456789, -987654, 0x123456789ABCL, Long.MIN_VALUE};
    int[] bounds = {1, 2, 7, 10, 64, 1000, 1 << 20, 1000000007};
    for (int s = 0; s < seeds.length; s++) {
      Random r = new Random(seeds[s]);
      StringBuilder line = new StringBuilder();
      line.append(seeds[s]).append(':');
      for (int k = 0; k < bounds.length; k++) line.append(' ').append(r.nextInt(bounds[k]));
      line.append(' ').append(r.nextInt()).append(' ').append(r.nextBoolean());
      line.append(' ').append(r.nextLong()).append(' ').append(r.nextDouble());
      line.append(' ').append((int) (r.nextFloat() * 16777216f));
      System.out.println(line.toString());
    }
    Random a = new Random(7), b = new Random(7);
    int same = 0;
    for (int i = 0; i < 100; i++) if (a.nextInt(50) == b.nextInt(50)) same++;
    b.setSeed(7);
    System.out.println(same + " " + b.nextInt(50));
    Random unseeded = new Random();
    int n = unseeded.nextInt(6);
    System.out.println(n >= 0 && n < 6);
  }
}
