package zorvik.rt;

/** Character's tests and case mappings for the characters of 8-bit texts (Latin-1). */
public final class JCharacter {
  private JCharacter() {}

  public static boolean isDigit(char c) {
    return c >= '0' && c <= '9';
  }

  public static boolean isLetter(char c) {
    if (c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z') return true;
    if (c < 0xAA) return false;
    return c == 0xAA || c == 0xB5 || c == 0xBA || c >= 0xC0 && c != 0xD7 && c != 0xF7 && c <= 0xFF;
  }

  public static boolean isLetterOrDigit(char c) {
    return isDigit(c) || isLetter(c);
  }

  public static boolean isWhitespace(char c) {
    return c == ' ' || c >= 9 && c <= 13 || c >= 0x1C && c <= 0x1F;
  }

  public static boolean isUpperCase(char c) {
    return c >= 'A' && c <= 'Z' || c >= 0xC0 && c <= 0xDE && c != 0xD7;
  }

  public static boolean isLowerCase(char c) {
    return c >= 'a' && c <= 'z' || c == 0xAA || c == 0xB5 || c == 0xBA
        || c >= 0xDF && c <= 0xFF && c != 0xF7;
  }

  public static char toUpperCase(char c) {
    if (c >= 'a' && c <= 'z') return (char) (c - 32);
    if (c < 0xB5) return c;
    if (c == 0xB5) return (char) 0x39C;
    if (c == 0xFF) return (char) 0x178;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (char) (c - 32);
    return c;
  }

  public static char toLowerCase(char c) {
    if (c >= 'A' && c <= 'Z') return (char) (c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return (char) (c + 32);
    return c;
  }

  public static int digit(char c, int radix) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
    return v < radix ? v : -1;
  }

  public static String toString(char c) {
    return "" + c;
  }

  public static char charValue(char c) {
    return c;
  }
}
