// The string, character and buffer helpers beyond the basics.
public class Main {
  public static void main(String[] args) {
    String s = "Grüße, café!";
    char[] chars = s.toCharArray();
    System.out.println(chars.length + " " + chars[2] + " " + (int) chars[9]);
    chars[0] = 'g';
    System.out.println(new String(chars) + " " + new String(chars, 7, 4));
    System.out.println(String.valueOf(chars, 0, 5) + String.copyValueOf(chars) + String.copyValueOf(chars, 1, 2));
    char[] into = new char[6];
    "abcdef".getChars(1, 4, into, 2);
    System.out.println(new String(into, 2, 3) + " " + "é".codePointAt(0));
    for (int c = 0; c < 256; c += 17) System.out.print((int) ("" + (char) c).charAt(0) + " ");
    System.out.println();
    System.out.println(s.indexOf('é') + " " + s.indexOf(252) + " " + s.lastIndexOf('e'));
    System.out.println(String.join("-", "a", "b", "c") + String.join("", new String[0]) + "|"
        + String.join(", ", new StringBuilder("x"), "y", null));
    System.out.println("Apple".compareToIgnoreCase("apricot") + " " + "ÉTÉ".compareToIgnoreCase("été"));
    System.out.println("a".equals(null) + " " + "abc".contentEquals(new StringBuilder("abc"))
        + " " + "abc".contentEquals("abd"));
    System.out.println("banana".replace("an", "AN") + " " + "aaa".replace("aa", "b") + " "
        + "ab".replace("", "-") + " " + "x".replace(new StringBuilder("x"), "yy"));
    System.out.println("Hello World".regionMatches(6, "World", 0, 5) + " "
        + "Hello World".regionMatches(true, 6, "wORLD", 0, 5) + " "
        + "Hello".regionMatches(3, "lo!", 0, 3) + " " + "Hello".regionMatches(-1, "H", 0, 1));
    // Characters over the Latin-1 range.
    int[] numeric = new int[256];
    StringBuilder flags = new StringBuilder();
    long total = 0;
    for (int c = 0; c < 256; c++) {
      char ch = (char) c;
      numeric[c] = Character.getNumericValue(ch);
      total = total * 31 + numeric[c];
      if (Character.isWhitespace(ch)) flags.append('w');
      if (Character.isUpperCase(ch)) flags.append('u');
      if (Character.isAlphabetic(c)) flags.append('a');
      if (Character.isSpaceChar(ch)) flags.append('s');
    }
    System.out.println(total + " " + flags.length() + " " + flags.toString().hashCode());
    System.out.println(Character.getNumericValue('7') + " " + Character.getNumericValue('z') + " "
        + Character.getNumericValue('²') + " " + Character.getNumericValue('½'));
    char[] one = Character.toChars(233);
    System.out.println(one.length + " " + one[0] + " " + Character.toChars(0x1F600).length);
    System.out.println((int) Character.MIN_VALUE + " " + (int) Character.MAX_VALUE);
    // Buffers.
    StringBuilder b = new StringBuilder("0123");
    b.insert(0, 1.5).insert(0, 7L).insert(0, true).insert(2, 'c').insert(1, 9).insert(0, 2.5f);
    b.insert(3, new char[] {'x', 'y'}).insert(0, (Object) "obj").insert(0, (CharSequence) "cs");
    b.insert(b.length(), new StringBuilder("!"));
    System.out.println(b);
    b.reverse();
    b.deleteCharAt(0).setCharAt(0, 'Z');
    System.out.println(b + " " + b.indexOf("3") + " " + b.charAt(2) + " " + b.length());
    StringBuilder latin = new StringBuilder("ÿé");
    System.out.println((int) latin.charAt(0) + " " + (int) latin.charAt(1));
  }
}
