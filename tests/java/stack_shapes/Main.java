// Stack shapes: compound assignments to array elements, fields and statics whose value stays on
// the stack (dup_x1, dup_x2, dup2, dup2_x1), post- and pre-increments, chained assignments.
public class Main {
  static int si;
  static float sf;
  static String ss = "";
  int fi;
  float ff;
  String fs = "";

  public static void main(String[] args) {
    int[] a = {5, -3, 0, 1000};
    float[] b = {0.5f, -2f, 3.25f, 100f};
    String[] t = {"a", "", "c", "dd"};
    char[] c = {'a', 'b', 'c', 'd'};
    byte[] by = {1, -1, 127, -128};
    Main o = new Main();
    for (int i = 0; i < 4; i++) {
      t[i] += "x" + i;
      String w = t[i] += "y";
      int x = a[i]++;
      int y = ++a[i];
      int z = a[i] += i * 7;
      float f = b[i] *= 1.5f;
      float g = b[i]++;
      char ch = c[i]++;
      byte bb = by[i]++;
      int q = o.fi += i;
      int r = o.fi++;
      float h = o.ff -= 0.25f;
      String u = o.fs += i;
      int v = si++;
      float sv = sf += 2f;
      String s2 = ss += (char) ('k' + i);
      int m = a[0] = a[1] = i * 3;
      int n = o.fi = si = -i;
      System.out.println(w + " " + x + " " + y + " " + z + " " + (int) (f * 100) + " " + (int) (g * 100)
          + " " + ch + c[i] + " " + bb + " " + by[i] + " " + q + " " + r + " " + (int) (h * 100) + " "
          + u + " " + v + " " + (int) sv + " " + s2 + " " + m + " " + n);
    }
    int[][] grid = new int[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) grid[i][j] += i * j;
      grid[i][i] <<= 2;
      grid[i][2 - i] |= 16;
      int last = grid[i][0]--;
      System.out.println(grid[i][0] + " " + grid[i][1] + " " + grid[i][2] + " " + last);
    }
    int k = 7;
    k = k++ + ++k;
    System.out.println("k " + k);
  }
}
