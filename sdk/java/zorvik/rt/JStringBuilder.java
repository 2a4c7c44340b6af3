package zorvik.rt;

/**
 * The changing operations of StringBuilder and StringBuffer. A builder is a one-element array
 * holding its current text; the converter passes that text to these methods and stores the text
 * they return back into the builder, so every name for the builder sees the change.
 */
public final class JStringBuilder {
  private JStringBuilder() {}

  /** Java pads a longer length with the character 0, which 8-bit texts cannot hold: spaces. */
  public static String setLength(String s, int n) {
    if (n < 0) Fail.index("setLength", n, 0);
    int len = s.length();
    if (n <= len) return JString.substring(s, 0, n);
    StringBuilder b = new StringBuilder(s);
    for (int i = len; i < n; i++) b.append(' ');
    return b.toString();
  }

  public static String insert(String s, int at, String t) {
    if (at < 0 || at > s.length()) Fail.index("insert", at, s.length());
    return JString.substring(s, 0, at) + t + JString.substring(s, at);
  }

  public static String insert(String s, int at, int v) {
    return insert(s, at, "" + v);
  }

  public static String insert(String s, int at, char v) {
    return insert(s, at, "" + v);
  }

  public static String insert(String s, int at, boolean v) {
    return insert(s, at, v ? "true" : "false");
  }

  public static String insert(String s, int at, float v) {
    return insert(s, at, "" + v);
  }

  public static String insert(String s, int at, long v) {
    return insert(s, at, "" + v);
  }

  public static String insert(String s, int at, double v) {
    return insert(s, at, "" + v);
  }

  public static String insert(String s, int at, Object o) {
    return insert(s, at, JObjects.text(o));
  }

  public static String insert(String s, int at, CharSequence c) {
    return insert(s, at, JObjects.text(c));
  }

  public static String insert(String s, int at, char[] a) {
    return insert(s, at, JString.valueOf(a));
  }

  public static String reverse(String s) {
    StringBuilder b = new StringBuilder();
    for (int i = s.length() - 1; i >= 0; i--) b.append(s.charAt(i));
    return b.toString();
  }

  public static String deleteCharAt(String s, int at) {
    if (at < 0 || at >= s.length()) Fail.index("deleteCharAt", at, s.length());
    return JString.substring(s, 0, at) + JString.substring(s, at + 1);
  }

  public static String delete(String s, int begin, int end) {
    int len = s.length();
    if (end > len) end = len;
    if (begin < 0 || begin > end) Fail.index("delete", begin, end);
    return JString.substring(s, 0, begin) + JString.substring(s, end);
  }

  public static String replace(String s, int begin, int end, String t) {
    int len = s.length();
    if (end > len) end = len;
    if (begin < 0 || begin > end) Fail.index("replace", begin, end);
    return JString.substring(s, 0, begin) + t + JString.substring(s, end);
  }

  public static String setCharAt(String s, int at, char c) {
    if (at < 0 || at >= s.length()) Fail.index("setCharAt", at, s.length());
    return JString.substring(s, 0, at) + c + JString.substring(s, at + 1);
  }

  public static String append(String s, Object o) {
    return s + JObjects.text(o);
  }

  public static String append(String s, char[] a) {
    return s + JString.valueOf(a);
  }

  public static String append(String s, CharSequence c) {
    return s + JObjects.text(c);
  }

  public static String append(String s, StringBuffer b) {
    return s + JObjects.text(b);
  }
}
