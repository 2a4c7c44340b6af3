// Arrays of every element type, arrays of objects and of arrays, and their lengths.
public class Main {
  static class Point {
    int x, y;
    Point(int x, int y) { this.x = x; this.y = y; }
  }

  public static void main(String[] args) {
    int[] ints = new int[10];
    for (int i = 0; i < ints.length; i++) ints[i] = i * i - 20;
    int sum = 0;
    for (int v : ints) sum += v;
    System.out.println(sum);
    byte[] bytes = {(byte) 250, 5, -7, 127};
    System.out.println(bytes[0] + bytes[1] + bytes[2] + bytes[3]);
    bytes[1] += 200;
    System.out.println(bytes[1]);
    short[] shorts = new short[3];
    shorts[0] = (short) 40000;
    shorts[2] = -3;
    shorts[1]--;
    System.out.println(shorts[0] + shorts[1] + shorts[2]);
    char[] chars = {'J', 'a', 'v', 'a'};
    chars[3]++;
    for (char c : chars) System.out.print(c);
    System.out.println();
    chars[0] = (char) 50000;
    System.out.println((int) chars[0]);
    boolean[] flags = new boolean[5];
    flags[2] = true;
    int set = 0;
    for (int i = 0; i < flags.length; i++) if (flags[i]) set += i;
    System.out.println(set);
    float[] floats = new float[4];
    for (int i = 0; i < 4; i++) floats[i] = i * 0.5f;
    System.out.println((int) ((floats[1] + floats[3]) * 100));
    Point[] points = new Point[3];
    for (int i = 0; i < 3; i++) points[i] = new Point(i, i * 10);
    System.out.println(points[2].x + points[2].y + points.length);
    System.out.println(points[0] == points[1] ? 1 : 0);
    int[][] grid = new int[4][];
    for (int r = 0; r < grid.length; r++) {
      grid[r] = new int[r + 1];
      for (int c = 0; c <= r; c++) grid[r][c] = r * c;
    }
    System.out.println(grid[3][2] + grid[3].length);
    int[][] board = new int[5][7];
    for (int r = 0; r < 5; r++) for (int c = 0; c < 7; c++) board[r][c] = r * 10 + c;
    System.out.println(board[4][6] + board[2][3] + board.length + board[0].length);
    char[][] text = new char[2][3];
    text[1][2] = 'k';
    System.out.println(text[1][2]);
    Point[][] pairs = new Point[2][2];
    pairs[1][0] = new Point(3, 4);
    System.out.println(pairs[1][0].y + (pairs[0][1] == null ? 100 : 0));
    String[] names = {"zero", "one", "two"};
    System.out.println(names[2]);
    System.out.println(names.length);
  }
}
