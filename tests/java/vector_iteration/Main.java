// The enhanced for over a Vector: elements of the program's classes, strings and ints; empty
// vectors; nested loops; removal between loops.
import java.util.Vector;

public class Main {
  static class Point {
    int x, y;
    Point(int x, int y) { this.x = x; this.y = y; }
  }

  public static void main(String[] args) {
    Vector<Point> points = new Vector<Point>();
    for (int i = 0; i < 4; i++) points.add(new Point(i, i * i));
    int sum = 0;
    for (Point p : points) sum += p.x + p.y;
    System.out.println("sum " + sum);
    Vector<String> words = new Vector<String>();
    for (String w : words) System.out.println("never " + w);
    words.add("a");
    words.add("bb");
    words.add("ccc");
    for (String w : words) {
      StringBuilder line = new StringBuilder(w);
      for (String v : words) line.append(v.length());
      System.out.println(line.toString());
    }
    words.remove(1);
    for (String w : words) System.out.print(w + ";");
    System.out.println();
    Vector<Integer> ints = new Vector<Integer>();
    for (int i = 1; i <= 5; i++) ints.add(i * 11);
    int total = 0;
    for (int v : ints) total += v;
    for (Integer v : ints) total -= v / 11;
    System.out.println("total " + total);
  }
}
