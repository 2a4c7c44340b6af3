// System.err beside System.out, and assertions, which the JVM runs disabled by default: a
// failing assert does nothing, and its message expression is never evaluated.
public class Main {
  static int evaluated = 0;
  static final int LIMIT;

  static {
    assert false : "a static initialiser's assertion";
    LIMIT = 3;
  }

  static String noted(String s) {
    evaluated++;
    return s;
  }

  static int check(int x) {
    assert x > 100 : noted("x is small: " + x);
    assert x < 0;
    return x * 2;
  }

  public static void main(String[] args) {
    System.err.println("starting");
    System.out.println("out " + check(LIMIT));
    System.err.print("err int ");
    System.err.println(42);
    System.err.print('c');
    System.err.print(true);
    System.err.print(' ');
    System.err.print(2.5f);
    System.err.print(' ');
    System.err.print(-7L);
    System.err.print(' ');
    System.err.println(0.1 + 0.2);
    System.err.println(false);
    System.err.println('x');
    System.err.println(1e10f);
    System.err.println(Long.MIN_VALUE);
    System.err.println(1.0 / 3);
    System.err.println();
    for (int i = 0; i < 3; i++) {
      assert i < 0 : "never";
      System.out.println("line " + i);
      System.err.println("err line " + i + " café");
    }
    System.out.println("messages evaluated: " + evaluated);
  }
}
