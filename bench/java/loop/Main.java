// An integer loop of 30 million rounds, as bench/programs/loop.zasm does it.
public class Main {
  public static void main(String[] args) {
    int s = 0;
    int n = 30000 * 1000;
    for (int i = 0; i < n; i++) s = ((s + i) ^ (i << 1)) & 32767;
    System.out.println(s);
  }
}
