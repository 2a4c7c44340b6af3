// String.format, printf and PrintStream.format over the conversions, flags, widths and
// precisions programs use, on boxed ints, longs, floats, doubles, chars, booleans, texts,
// nulls and the program's objects (through toString()).
public class Main {
  static class Money {
    final long cents;

    Money(long cents) {
      this.cents = cents;
    }

    @Override
    public String toString() {
      return String.format("$%d.%02d", cents / 100, cents % 100);
    }
  }

  enum Level { LOW, HIGH }

  public static void main(String[] args) {
    String[] formats = {
      "%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%,d", "%(d", "%x", "%X", "%#x", "%o", "%#o",
      "%08X", "%,10d", "%s", "%10s|", "%-10s|", "%.2s", "%S", "%b", "%h"
    };
    Object[] integers = {0, 42, -42, Integer.MAX_VALUE, Integer.MIN_VALUE, 1234567L, -1L << 40,
        (short) 5, (byte) 7};
    for (String f : formats) {
      StringBuilder line = new StringBuilder(f).append(':');
      for (Object v : integers) line.append(' ').append(String.format(f, v));
      System.out.println(line);
    }
    String[] reals = {
      "%f", "%.0f", "%.1f", "%.3f", "%10.2f|", "%-10.2f|", "%010.2f", "%+.2f", "%,.2f", "%(.2f",
      "%e", "%.2e", "%E", "%g", "%.3g", "%G", "%s"
    };
    Object[] doubles = {0.0, -0.0, 1.25, 2.5, -1.005, 123456.789, 1e-5, 1e20, 0.1f, 3.0f,
        Double.NaN, Double.POSITIVE_INFINITY, Double.MIN_VALUE, Math.PI};
    for (String f : reals) {
      StringBuilder line = new StringBuilder(f).append(':');
      for (Object v : doubles) line.append(' ').append(String.format(f, v));
      System.out.println(line);
    }
    System.out.printf("%c%c%c %b %b %s %s%n", 'a', 66, (int) 'c', null, "x", null, true);
    System.out.printf("%s and %s: %s, %S%n", new Money(1234), new Money(5), Level.HIGH,
        Level.LOW);
    System.out.printf("%2$s %1$s %2$s %<s%n", "one", "two");
    System.out.format("%-6s|%6.2f|%,d%%%n", "row", 3.14159, 1000000);
    System.out.printf("plain text%n");
    String table = "";
    for (int i = 1; i <= 4; i++) table += String.format("%3d %6.2f %-4s|%n", i, i / 3.0, "#" + i);
    System.out.print(table);
    StringBuilder sb = new StringBuilder("built");
    System.out.println(String.format("[%s] [%8s] [%-8s]", sb, sb, 'z'));
    // Bytes and shorts show negative values in their own width.
    byte b = -1;
    short sh = -2;
    System.out.printf("%x %X %o %d %#x %x %o %d %05x%n", b, (byte) -128, b, b, sh, (short) 300, sh,
        sh, (byte) 15);
  }
}
