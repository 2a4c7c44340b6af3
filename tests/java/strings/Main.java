// Strings: literals, concatenation with ints, chars and strings, length and charAt.
public class Main {
  static String pad(int v) { return v < 10 ? "0" + v : "" + v; }

  public static void main(String[] args) {
    String name = "Zorvik";
    String s = "Hello, " + name + "!";
    System.out.println(s);
    System.out.println(s.length());
    System.out.println(s.charAt(7));
    int score = -42;
    System.out.println("score=" + score + ' ' + pad(7) + ":" + pad(12));
    StringBuilder sb = new StringBuilder();
    for (int i = 0; i < 5; i++) sb = sb.append(i).append(',');
    System.out.println(sb.toString());
    String reversed = "";
    for (int i = name.length() - 1; i >= 0; i--) reversed = reversed + name.charAt(i);
    System.out.println(reversed);
    System.out.println(String.valueOf(12345).length());
    int vowels = 0;
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') vowels++;
    }
    System.out.println("vowels " + vowels);
  }
}
