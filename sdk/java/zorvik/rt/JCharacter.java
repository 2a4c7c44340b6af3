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

  /** Digits, then the letters as 10 to 35; the superscripts their digit; fractions -2. */
  public static int getNumericValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c == 0xB2 || c == 0xB3) return c - 0xB0;
    if (c == 0xB9) return 1;
    if (c >= 0xBC && c <= 0xBE) return -2;
    return -1;
  }

  public static int getNumericValue(int c) {
    return c < 0 || c > 255 ? -1 : getNumericValue((char) c);
  }

  public static boolean isWhitespace(int c) {
    return c >= 0 && c <= 255 && isWhitespace((char) c);
  }

  public static boolean isUpperCase(int c) {
    return c >= 0 && c <= 255 && isUpperCase((char) c);
  }

  public static boolean isLowerCase(int c) {
    return c >= 0 && c <= 255 && isLowerCase((char) c);
  }

  public static boolean isDigit(int c) {
    return c >= '0' && c <= '9';
  }

  public static boolean isLetter(int c) {
    return c >= 0 && c <= 255 && isLetter((char) c);
  }

  public static boolean isLetterOrDigit(int c) {
    return c >= 0 && c <= 255 && isLetterOrDigit((char) c);
  }

  /** Latin-1's alphabetic characters are its letters. */
  public static boolean isAlphabetic(int c) {
    return c >= 0 && c <= 255 && isLetter((char) c);
  }

  public static boolean isSpaceChar(char c) {
    return c == ' ' || c == 0xA0;
  }

  public static boolean isSpaceChar(int c) {
    return c == ' ' || c == 0xA0;
  }

  /** A supplementary code point becomes its surrogate pair. */
  public static char[] toChars(int c) {
    if (c < 0 || c > 0x10FFFF) {
      Fail.argument(
          "Not a valid Unicode code point: 0x" + JString.toUpperCase(Integer.toHexString(c)));
    }
    if (c < 0x10000) return new char[] {(char) c};
    int v = c - 0x10000;
    return new char[] {(char) (0xD800 + (v >> 10)), (char) (0xDC00 + (v & 0x3FF))};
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
