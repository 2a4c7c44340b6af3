// String buffers change as in Java: append as a statement, chains returning the same buffer, two
// names for one buffer, setLength, insert, reverse, deleteCharAt, setCharAt, delete, replace.
public class Main {
  static void fill(StringBuilder sb, int n) {
    for (int i = 0; i < n; i++) sb.append(i);
  }

  public static void main(String[] args) {
    StringBuilder sb = new StringBuilder();
    StringBuilder same = sb;
    sb.append("abc");
    same.append('d').append(12).append(true).append(1.5f).append(-7);
    System.out.println(sb.toString() + " " + same.length() + " " + (sb == same) + " " + sb.charAt(3));
    fill(sb, 4);
    System.out.println(same.toString());
    StringBuilder chained = sb.append("!");
    System.out.println((chained == sb) + " " + chained.toString());
    String[] cases = {"", "a", "hello", "racecar", "Zorvik 2026"};
    for (int i = 0; i < cases.length; i++) {
      StringBuilder b = new StringBuilder(cases[i]);
      b.reverse();
      String r = b.toString();
      b.setLength(0);
      b.append('[').append(cases[i]).append(']');
      b.insert(0, i).insert(b.length(), "<" + r + ">");
      if (cases[i].length() > 1) {
        b.deleteCharAt(2);
        b.setCharAt(1, '#');
      }
      if (b.length() > 6) b.delete(3, 5);
      if (b.length() > 4) b.replace(0, 2, "~~~");
      b.setLength(b.length() > 9 ? 9 : b.length());
      System.out.println(i + ": " + b.toString() + " " + b.length() + " " + b.indexOf("~"));
    }
    StringBuffer buf = new StringBuffer("x");
    for (int i = 0; i < 3; i++) buf.append(i).append(',');
    buf.insert(1, false);
    System.out.println(buf.toString());
    String s = "";
    for (int i = 0; i < 5; i++) s += i;
    System.out.println(s);
  }
}
