// Longs and doubles in fields, statics, arrays and locals, kept across many collections: numbers
// whose words look like references sit beside references that must survive.
public class Main {
  static long seed = 0x8000FFF08000FFF0L;
  static double scale = -0.0;
  static Node head;
  static long[] longs = new long[40];
  static double[] doubles = new double[40];

  static final class Node {
    long key;
    Node next;
    double weight;
    int small;
    Node(long key, Node next, double weight) {
      this.key = key;
      this.next = next;
      this.weight = weight;
      this.small = (int) key;
    }
  }

  static long step(long x) {
    return x * 6364136223846793005L + 1442695040888963407L;
  }

  static double sumWeights(Node n) {
    double s = 0;
    for (; n != null; n = n.next) s += n.weight;
    return s;
  }

  static long churn(int rounds, long x, double d) {
    long check = 0;
    for (int r = 0; r < rounds; r++) {
      Node list = null;
      for (int i = 0; i < 30; i++) {
        x = step(x);
        list = new Node(x, list, (double) (x >>> 11) * 0x1.0p-53 - d);
        int[] scratch = new int[8];
        scratch[i % 8] = (int) (x >>> 32);
        check += scratch[i % 8];
      }
      if (r % 7 == 0) head = list;
      check ^= (long) (sumWeights(list) * 1e6);
      longs[r % longs.length] = x;
      doubles[r % doubles.length] = d + r;
    }
    return check;
  }

  public static void main(String[] args) {
    long a = Long.MIN_VALUE + 0x8000FFF0L;
    double b = -Double.MIN_VALUE * 0x8000FFF0L;
    long check = churn(300, seed, 0.25);
    int len = 0;
    for (Node n = head; n != null; n = n.next) len++;
    long sumLongs = 0;
    double sumDoubles = 0;
    for (int i = 0; i < longs.length; i++) {
      sumLongs += longs[i];
      sumDoubles += doubles[i];
    }
    System.out.println(check);
    System.out.println(len + " " + head.key + " " + head.small + " " + head.weight);
    System.out.println(sumLongs + " " + sumDoubles);
    System.out.println(a + " " + b + " " + scale + " " + seed);
  }
}
