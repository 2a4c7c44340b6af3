// Classes, inheritance and overriding, super calls, interfaces with several implementing
// classes, static fields and static initialisers.
public class Main {
  interface Shape {
    int area();
    int corners();
  }

  interface Scalable { void scale(int by); }

  static abstract class Base implements Shape {
    static int made;
    int id;
    Base() { id = ++made; }
    public int corners() { return 4; }
    int describe() { return area() * 100 + corners() * 10 + id; }
  }

  static class Rect extends Base implements Scalable {
    int w, h;
    Rect(int w, int h) { this.w = w; this.h = h; }
    public int area() { return w * h; }
    public void scale(int by) { w *= by; h *= by; }
  }

  static class Square extends Rect {
    Square(int s) { super(s, s); }
    int describe() { return super.describe() + 1000000; }
  }

  static class Triangle extends Base {
    int b, h;
    Triangle(int b, int h) { this.b = b; this.h = h; }
    public int area() { return b * h / 2; }
    public int corners() { return 3; }
  }

  static final int[] PRIMES;
  static int total;

  static {
    PRIMES = new int[5];
    int n = 0;
    for (int c = 2; n < 5; c++) {
      boolean prime = true;
      for (int d = 2; d * d <= c; d++) if (c % d == 0) prime = false;
      if (prime) PRIMES[n++] = c;
    }
  }

  public static void main(String[] args) {
    Shape[] shapes = {new Rect(2, 3), new Square(4), new Triangle(6, 5)};
    for (Shape s : shapes) {
      System.out.println(s.area());
      System.out.println(s.corners());
      System.out.println(((Base) s).describe());
    }
    Scalable sc = (Scalable) shapes[1];
    sc.scale(3);
    System.out.println(shapes[1].area());
    System.out.println(Base.made);
    for (int p : PRIMES) total += p;
    System.out.println(total);
  }
}
