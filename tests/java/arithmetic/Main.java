// Integer arithmetic within 31 bits, shifts, narrowing, and floats away from the range limits.
public class Main {
  static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

  public static void main(String[] args) {
    int a = 1000000, b = -37;
    System.out.println(a * 3 + b);
    System.out.println(a / b);
    System.out.println(a % b);
    System.out.println(-a / 7);
    System.out.println(-a % 7);
    System.out.println(b << 5);
    System.out.println(b >> 2);
    System.out.println(a >>> 3);
    int sh = 33;
    System.out.println(1 << sh);
    System.out.println(b >> sh);
    System.out.println(a >>> (sh - 1));
    System.out.println(a & 0xFFFF);
    System.out.println(a | 0x30000);
    System.out.println(a ^ 123456789);
    System.out.println(123456789 - 987654321);
    System.out.println((byte) a);
    System.out.println((short) (a + 40000));
    System.out.println((int) (char) (b));
    int acc = 7;
    for (int i = 0; i < 20; i++) acc = (acc * 31 + i) % 1000003;
    System.out.println(acc);
    acc += 1000;
    acc -= 40000;
    System.out.println(acc);
    System.out.println(fib(20));
    System.out.println(Math.max(a, b) + Math.min(a, b) + Math.abs(b));
    float x = 1.5f, y = -0.25f;
    System.out.println((int) ((x + y) * 1000));
    System.out.println((int) (x * y * 1000));
    System.out.println((int) (x / y));
    System.out.println((int) (7.5f % 2f * 10));
    System.out.println(x > y ? 1 : 0);
    System.out.println(x == 1.5f ? 1 : 0);
    System.out.println(x > y);
    System.out.print(a < b);
    System.out.println();
    float s = 0f;
    for (int i = 1; i <= 100; i++) s += 1f / i;
    System.out.println((int) (s * 10000));
    System.out.println((int) (123456.78f / 3.5f));
    System.out.println((int) -3.99f);
  }
}
