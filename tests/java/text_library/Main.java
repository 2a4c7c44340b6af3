// String methods and switch on strings, over a table of texts.
public class Main {
  static int kind(String s) {
    switch (s) {
      case "apple": return 1;
      case "Aa": return 2;   // "Aa" and "BB" share a hash code
      case "BB": return 3;
      case "": return 4;
      case "the quick brown fox": return 5;
      default: return 0;
    }
  }

  public static void main(String[] args) {
    String[] texts = {"", "apple", "Apple", "  padded\t", "Aa", "BB", "banana", "the quick brown fox",
        "MiXeD 123 _Q", "a,b,,c"};
    for (int i = 0; i < texts.length; i++) {
      String s = texts[i];
      String n = texts[(i + 1) % texts.length];
      System.out.println(i + " [" + s + "] len " + s.length() + " hash " + (s.hashCode() & 0x3FFFFFFF) + " kind " + kind(s)
          + " empty " + s.isEmpty() + " eq " + s.equals(n) + " " + s.equals(new String(s))
          + " eqic " + s.equalsIgnoreCase("APPLE") + " cmp " + Integer.signum(s.compareTo(n))
          + " " + s.compareTo("apple") + " idx " + s.indexOf('a') + " " + s.indexOf("an") + " "
          + s.indexOf('a', 2) + " " + s.indexOf("", 0) + " last " + s.lastIndexOf('a') + " "
          + s.lastIndexOf("an") + " sw " + s.startsWith("ap") + s.startsWith("") + s.startsWith("a", 3)
          + " ew " + s.endsWith("na") + " has " + s.contains("qu") + " [" + s.trim() + "] "
          + s.toUpperCase() + " " + s.toLowerCase() + " " + s.replace('a', '_')
          + " sub " + (s.length() > 2 ? s.substring(1) + "|" + s.substring(1, 3) : "-")
          + " " + s.concat("!") + " " + String.valueOf(i * 3) + String.valueOf(i > 4)
          + String.valueOf('c') + String.valueOf((Object) s));
    }
    String[] hex = {"0", "-f", "7F", "3fffffff", "-40000000", "ab"};
    String[] numbers = {"0", "-15", "+7", "1073741823", "-1073741824", "00042"};
    int sum = 0;
    for (int i = 0; i < numbers.length; i++) {
      sum += Integer.parseInt(numbers[i]) / 4;
      System.out.print(Integer.parseInt(numbers[i]) + " " + Integer.parseInt(hex[i], 16) + " ");
    }
    System.out.println(sum + " " + Integer.valueOf("12").intValue() + " " + Integer.compare(3, 9));
    for (char c = 32; c < 256; c += 3) {
      System.out.print((int) c + ":" + Character.isDigit(c) + Character.isLetter(c) + Character.isLetterOrDigit(c)
          + Character.isWhitespace(c) + Character.isUpperCase(c) + Character.isLowerCase(c) + " "
          + (int) Character.toUpperCase(c) + " " + (int) Character.toLowerCase(c) + " "
          + Character.digit(c, 16) + ";");
    }
    System.out.println();
  }
}
