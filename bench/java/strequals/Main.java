// String.equals of two different 64-character texts with the same characters, 200000 times.
public class Main {
  public static void main(String[] args) {
    String a = "", b = "";
    for (int i = 0; i < 64; i++) {
      a = a + (char) ('a' + i % 26);
      b = b + (char) ('a' + i % 26);
    }
    int same = 0;
    for (int i = 0; i < 200000; i++) {
      if (a.equals(b)) same++;
    }
    System.out.println(same);
  }
}
