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

  // Character: a box, a one-element char chunk of its own (JObjects); 0..127 made once.
  private static Object[] cache;

  public static Object valueOf(char c) {
    if (c < 128) {
      if (cache == null) cache = new Object[128];
      if (cache[c] == null) cache[c] = JIntrinsics.box(5, c);
      return cache[c];
    }
    return JIntrinsics.box(5, c);
  }

  public static char charValue(Object self) {
    return ((char[]) self)[0];
  }

  public static String toString(Object self) {
    return "" + charValue(self);
  }

  public static boolean equals(Object self, Object other) {
    return JObjects.equal(self, other);
  }

  public static int hashCode(Object self) {
    return charValue(self);
  }

  public static int compareTo(Object self, Character other) {
    return charValue(self) - charValue(other);
  }

  public static int compare(char a, char b) {
    return a - b;
  }
}
