package zorvik.rt;

/**
 * String methods for converted programs. The converter turns {@code s.name(args)} into {@code
 * JString.name(s, args)} and copies only the methods a program calls into its image. Texts are
 * 8-bit: charAt gives 0 to 255.
 */
public final class JString {
  private JString() {}

  public static boolean equals(String a, Object other) {
    if (other == null) return false;
    String b = (String) other;
    if (a == b) return true;
    int n = a.length();
    if (n != b.length()) return false;
    for (int i = 0; i < n; i++) {
      if (a.charAt(i) != b.charAt(i)) return false;
    }
    return true;
  }

  public static boolean equalsIgnoreCase(String a, String b) {
    if (b == null) return false;
    int n = a.length();
    if (n != b.length()) return false;
    for (int i = 0; i < n; i++) {
      char x = a.charAt(i), y = b.charAt(i);
      if (x != y && JCharacter.toUpperCase(x) != JCharacter.toUpperCase(y)) return false;
    }
    return true;
  }

  public static int compareTo(String a, String b) {
    int n = a.length(), m = b.length();
    int k = n < m ? n : m;
    for (int i = 0; i < k; i++) {
      char x = a.charAt(i), y = b.charAt(i);
      if (x != y) return x - y;
    }
    return n - m;
  }

  public static int compareToIgnoreCase(String a, String b) {
    int n = a.length(), m = b.length();
    int k = n < m ? n : m;
    for (int i = 0; i < k; i++) {
      char x = JCharacter.toLowerCase(JCharacter.toUpperCase(a.charAt(i)));
      char y = JCharacter.toLowerCase(JCharacter.toUpperCase(b.charAt(i)));
      if (x != y) return x - y;
    }
    return n - m;
  }

  /** Java's hash: 31 * h + c over the characters. */
  public static int hashCode(String s) {
    int h = 0;
    int n = s.length();
    for (int i = 0; i < n; i++) h = 31 * h + s.charAt(i);
    return h;
  }

  public static boolean isEmpty(String s) {
    return s.length() == 0;
  }

  public static int indexOf(String s, int c) {
    return indexOf(s, c, 0);
  }

  public static int indexOf(String s, int c, int from) {
    int n = s.length();
    for (int i = from < 0 ? 0 : from; i < n; i++) {
      if (s.charAt(i) == c) return i;
    }
    return -1;
  }

  public static int indexOf(String s, String t) {
    return indexOf(s, t, 0);
  }

  public static int indexOf(String s, String t, int from) {
    int n = s.length(), m = t.length();
    if (from < 0) from = 0;
    for (int i = from; i + m <= n; i++) {
      if (regionMatches(s, i, t)) return i;
    }
    return -1;
  }

  public static int lastIndexOf(String s, int c) {
    for (int i = s.length() - 1; i >= 0; i--) {
      if (s.charAt(i) == c) return i;
    }
    return -1;
  }

  public static int lastIndexOf(String s, String t) {
    for (int i = s.length() - t.length(); i >= 0; i--) {
      if (regionMatches(s, i, t)) return i;
    }
    return -1;
  }

  public static boolean contains(String s, CharSequence t) {
    return indexOf(s, (String) t, 0) >= 0;
  }

  public static boolean startsWith(String s, String t) {
    return t.length() <= s.length() && regionMatches(s, 0, t);
  }

  public static boolean startsWith(String s, String t, int from) {
    return from >= 0 && from + t.length() <= s.length() && regionMatches(s, from, t);
  }

  public static boolean endsWith(String s, String t) {
    int at = s.length() - t.length();
    return at >= 0 && regionMatches(s, at, t);
  }

  private static boolean regionMatches(String s, int at, String t) {
    int m = t.length();
    for (int j = 0; j < m; j++) {
      if (s.charAt(at + j) != t.charAt(j)) return false;
    }
    return true;
  }

  public static String substring(String s, int begin) {
    return substring(s, begin, s.length());
  }

  /** Indices outside the text end the program, as Java's exception would. */
  public static String substring(String s, int begin, int end) {
    if (begin < 0 || end > s.length() || begin > end) Fail.index("substring", begin, end);
    if (begin == 0 && end == s.length()) return s;
    StringBuilder b = new StringBuilder();
    for (int i = begin; i < end; i++) b.append(s.charAt(i));
    return b.toString();
  }

  public static CharSequence subSequence(String s, int begin, int end) {
    return substring(s, begin, end);
  }

  public static String trim(String s) {
    int begin = 0, end = s.length();
    while (begin < end && s.charAt(begin) <= ' ') begin++;
    while (end > begin && s.charAt(end - 1) <= ' ') end--;
    return substring(s, begin, end);
  }

  /** Letters whose capital is outside 8-bit text (the sharp s, y with diaeresis, micro) stay. */
  public static String toUpperCase(String s) {
    StringBuilder b = new StringBuilder();
    int n = s.length();
    for (int i = 0; i < n; i++) {
      char c = s.charAt(i);
      char u = JCharacter.toUpperCase(c);
      b.append(u > 255 ? c : u);
    }
    return b.toString();
  }

  public static String toLowerCase(String s) {
    StringBuilder b = new StringBuilder();
    int n = s.length();
    for (int i = 0; i < n; i++) b.append(JCharacter.toLowerCase(s.charAt(i)));
    return b.toString();
  }

  public static String replace(String s, char from, char to) {
    StringBuilder b = new StringBuilder();
    int n = s.length();
    for (int i = 0; i < n; i++) {
      char c = s.charAt(i);
      b.append(c == from ? to : c);
    }
    return b.toString();
  }

  public static String concat(String s, String t) {
    return s + t;
  }

  public static String valueOf(boolean b) {
    return b ? "true" : "false";
  }

  public static String valueOf(Object o) {
    return JObjects.text(o);
  }

  public static String valueOf(char[] a) {
    String s = "";
    for (int i = 0; i < a.length; i++) s += a[i];
    return s;
  }

  /** String.format: objects other than texts and boxes go to the formatter as their texts. */
  public static String format(String format, Object[] args) {
    if (args != null) {
      Object[] plain = new Object[args.length];
      for (int i = 0; i < args.length; i++) {
        Object a = args[i];
        int k = JIntrinsics.kind(a);
        plain[i] = k == JObjects.NULL || k == JObjects.TEXT || (k >= JObjects.BOX && k < JObjects.ARRAY)
            ? a
            : JObjects.text(a);
      }
      args = plain;
    }
    return JIntrinsics.format(format, args);
  }

  public static int length(String s) {
    return s.length();
  }

  public static char[] toCharArray(String s) {
    int n = s.length();
    char[] a = new char[n];
    for (int i = 0; i < n; i++) a[i] = s.charAt(i);
    return a;
  }

  public static void getChars(String s, int begin, int end, char[] dst, int at) {
    if (begin < 0 || end > s.length() || begin > end) Fail.index("getChars", begin, end);
    if (at < 0 || at + (end - begin) > dst.length) Fail.index("getChars", at, end - begin);
    for (int i = begin; i < end; i++) dst[at++] = s.charAt(i);
  }

  public static int codePointAt(String s, int at) {
    if (at < 0 || at >= s.length()) Fail.index("codePointAt", at, s.length());
    return s.charAt(at);
  }

  /** new String(char[]): the converter puts the text in place of the object new made. */
  public static String init(Object self, char[] a) {
    return valueOf(a);
  }

  public static String init(Object self, char[] a, int offset, int count) {
    return valueOf(a, offset, count);
  }

  public static String valueOf(char[] a, int offset, int count) {
    if (offset < 0 || count < 0 || offset > a.length - count) {
      Fail.index("String", offset, count);
    }
    StringBuilder b = new StringBuilder();
    for (int i = offset; i < offset + count; i++) b.append(a[i]);
    return b.toString();
  }

  public static String copyValueOf(char[] a) {
    return valueOf(a);
  }

  public static String copyValueOf(char[] a, int offset, int count) {
    return valueOf(a, offset, count);
  }

  /** String.join(delimiter, parts...): texts and buffers alike, null as "null". */
  public static String join(CharSequence delimiter, CharSequence[] parts) {
    String d = JObjects.text(delimiter);
    StringBuilder b = new StringBuilder();
    for (int i = 0; i < parts.length; i++) {
      if (i > 0) b.append(d);
      b.append(JObjects.text(parts[i]));
    }
    return b.toString();
  }

  /** replace(target, replacement) of texts; an empty target goes before every character. */
  public static String replace(String s, CharSequence target, CharSequence replacement) {
    String t = JObjects.text(target), r = JObjects.text(replacement);
    int n = s.length(), m = t.length();
    StringBuilder b = new StringBuilder();
    if (m == 0) {
      for (int i = 0; i < n; i++) {
        b.append(r);
        b.append(s.charAt(i));
      }
      b.append(r);
      return b.toString();
    }
    int from = 0;
    for (int at = indexOf(s, t, 0); at >= 0; at = indexOf(s, t, from)) {
      b.append(substring(s, from, at));
      b.append(r);
      from = at + m;
    }
    if (from == 0) return s;
    b.append(substring(s, from, n));
    return b.toString();
  }

  public static boolean contentEquals(String s, CharSequence other) {
    return equals(s, JObjects.text(other));
  }

  public static boolean contentEquals(String s, StringBuffer other) {
    return equals(s, JObjects.text(other));
  }

  public static boolean regionMatches(String s, int at, String other, int from, int length) {
    return regionMatches(s, false, at, other, from, length);
  }

  /** Java's test, a character pair equal when their upper or their lower cases are. */
  public static boolean regionMatches(
      String s, boolean ignoreCase, int at, String other, int from, int length) {
    if (from < 0 || at < 0 || at > s.length() - length || from > other.length() - length) {
      return false;
    }
    for (int i = 0; i < length; i++) {
      char x = s.charAt(at + i), y = other.charAt(from + i);
      if (x == y) continue;
      if (!ignoreCase) return false;
      char u = JCharacter.toUpperCase(x), v = JCharacter.toUpperCase(y);
      if (u != v && JCharacter.toLowerCase(u) != JCharacter.toLowerCase(v)) return false;
    }
    return true;
  }
}
