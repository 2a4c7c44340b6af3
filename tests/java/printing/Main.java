import java.util.Vector;

// Printing any object: the program's toString(), Java's default form (its class name checked;
// the hash after '@' is Java's identity hash, which no two runtimes share), null, enums,
// builders, vectors and boxed numbers, in every way a program prints them; and boxes with
// their values, equality, hash codes, comparisons and the small values Java shares.
public class Main {
  enum Suit { CLUBS, HEARTS }

  enum Planet {
    MERCURY, VENUS;

    @Override
    public String toString() {
      return "planet " + name().toLowerCase();
    }
  }

  static class Point {
    final int x, y;

    Point(int x, int y) {
      this.x = x;
      this.y = y;
    }

    @Override
    public String toString() {
      return "(" + x + ", " + y + ")";
    }
  }

  static class Point3 extends Point {
    final int z;

    Point3(int x, int y, int z) {
      super(x, y);
      this.z = z;
    }

    @Override
    public String toString() {
      return super.toString() + "^" + z;
    }
  }

  static class Plain {}

  static class Pair<A, B> {
    final A first;
    final B second;

    Pair(A first, B second) {
      this.first = first;
      this.second = second;
    }

    @Override
    public String toString() {
      return "<" + first + ", " + second + ">";
    }
  }

  static String className(Object o) {
    String s = String.valueOf(o);
    return s.substring(0, s.indexOf('@'));
  }

  public static void main(String[] args) {
    StringBuilder sb = new StringBuilder("built");
    sb.append('!');
    Vector<Integer> numbers = new Vector<>();
    for (int i = -2; i <= 2; i++) numbers.add(i * 1000);
    Vector<Object> mixed = new Vector<>();
    mixed.add("text");
    mixed.add(null);
    mixed.add(new Point(1, 2));
    mixed.add(Suit.HEARTS);
    mixed.add(2.5);
    mixed.add('c');
    mixed.add(true);
    mixed.add(7L);
    mixed.add(numbers);
    Object[] things = {
      null, "text", new Point(3, 4), new Point3(5, 6, 7), Suit.CLUBS, Planet.VENUS, sb,
      Integer.valueOf(-42), Long.valueOf(1L << 40), Double.valueOf(0.1), Float.valueOf(1.5f),
      Character.valueOf('x'), Boolean.TRUE, Short.valueOf((short) -3), Byte.valueOf((byte) 200),
      Integer.MIN_VALUE, Double.NaN, -0.0, numbers, mixed, new Pair<>("k", 3),
      new Pair<>(Suit.HEARTS, new Pair<>(1.0, null))
    };
    for (int i = 0; i < things.length; i++) {
      Object o = things[i];
      System.out.println(o);
      System.out.print(o);
      System.out.print(" | ");
      System.out.println("i" + i + "=" + o + ";");
      StringBuilder b = new StringBuilder();
      b.append(o).append('/').append(String.valueOf(o));
      System.out.println(b);
    }
    String nothing = null;
    Object none = null;
    System.out.println(nothing);
    System.out.println(none);
    System.out.println("a" + nothing + none);
    System.out.println(className(new Plain()) + " " + className(new Object[0]) + " "
        + className(new int[0]) + " " + (new Plain().toString().indexOf('@') > 0));
    char[] chars = {'c', 'h', 'a', 'r', 's'};
    System.out.println(chars);
    System.out.print(chars);
    System.out.println();
    System.out.println(String.valueOf(chars) + new StringBuilder().append(chars));
    StringBuffer sf = new StringBuffer("buffer");
    StringBuilder joined = new StringBuilder().append(sb).append('+').append(sf);
    System.out.println("x" + sb + sf + joined + " " + joined.length());

    // Boxes: values, equality, hash codes, comparisons, unboxing through collections.
    int sum = 0;
    for (int n : numbers) sum += n;
    Integer big1 = 1000, big2 = 1000, small1 = 100, small2 = 100;
    Long l1 = 127L, l2 = 127L;
    Character c1 = 'a', c2 = 'a';
    System.out.println(sum + " " + numbers.get(1) + " " + (numbers.get(0) + 1));
    System.out.println((small1 == small2) + " " + (l1 == l2) + " " + (c1 == c2) + " "
        + big1.equals(big2) + " " + (big1.intValue() == big2));
    Object[][] pairs = {
      {1000, 1000}, {1000, 1000L}, {0.0, -0.0}, {Double.NaN, Double.NaN}, {1.5f, 1.5f},
      {'a', 'a'}, {true, false}, {"s", "s"}, {(short) 1, (short) 1}
    };
    for (Object[] p : pairs) {
      System.out.println(p[0] + " " + p[1] + " equals " + p[0].equals(p[1]) + " hash "
          + p[0].hashCode() + " " + p[1].hashCode());
    }
    Object clubs = Suit.CLUBS;
    System.out.println(clubs.equals(Suit.CLUBS) + " " + clubs.equals(Suit.HEARTS));
    Integer a = 5, b = 7;
    Double d = 2.5;
    Long big = Long.MAX_VALUE;
    Boolean flag = Boolean.FALSE;
    System.out.println(a.compareTo(b) + " " + b.compareTo(a) + " " + a.compareTo(5) + " "
        + d.compareTo(Double.NaN) + " " + flag.compareTo(true) + " " + c1.compareTo('z'));
    System.out.println(d.intValue() + " " + a.doubleValue() + " " + big.intValue() + " "
        + big.doubleValue() + " " + d.longValue() + " " + Integer.valueOf("-12") + " "
        + Long.valueOf("99") + " " + a.hashCode() + " " + big.hashCode() + " " + d.hashCode());
    Pair<Integer, Double> pair = new Pair<>(3, 4.5);
    int three = pair.first;
    double fourHalf = pair.second;
    System.out.println(three * fourHalf + " " + pair);
    Integer boxed = 0;
    for (int i = 0; i < 50; i++) boxed += i;
    System.out.println(boxed + " " + Integer.toString(boxed) + " " + boxed.toString());
  }
}
