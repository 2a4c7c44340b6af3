// Switches: dense tables, sparse keys, negative and large keys, fall-through.
public class Main {
  static int dense(int k) {
    switch (k) {
      case 0: return 10;
      case 1: return 11;
      case 2:
      case 3: return 12;
      case 5: return 13;
      default: return -1;
    }
  }

  static int sparse(int k) {
    switch (k) {
      case -100000: return 1;
      case -5: return 2;
      case 7: return 3;
      case 4096: return 4;
      case 1000000: return 5;
      default: return 0;
    }
  }

  static int negative(int k) {
    int r = 0;
    switch (k) {
      case -3: r += 1;
      case -2: r += 10;
      case -1: r += 100; break;
      case 0: r = 5; break;
    }
    return r;
  }

  public static void main(String[] args) {
    for (int k = -1; k <= 6; k++) System.out.println(dense(k));
    int[] keys = {-100000, -5, 7, 4096, 1000000, 8, 0};
    for (int k : keys) System.out.println(sparse(k));
    for (int k = -4; k <= 1; k++) System.out.println(negative(k));
    char c = 'q';
    switch (c) {
      case 'a': System.out.println("a"); break;
      case 'q': System.out.println("q"); break;
      default: System.out.println("?");
    }
  }
}
