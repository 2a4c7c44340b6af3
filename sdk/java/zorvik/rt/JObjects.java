package zorvik.rt;

import java.util.Vector;

/** The text of any object (String.valueOf(Object)), and equality and hash codes of boxes. */
public final class JObjects {
  private JObjects() {}

  // JIntrinsics.kind's codes (natives/java_objects.h).
  static final int NULL = 0;
  static final int TEXT = 1;
  static final int OBJECT = 2;
  static final int BUILDER = 3;
  static final int VECTOR = 4;
  public static final int REFERENCES = 5;
  static final int BOX = 16; // + the element type: 20 Boolean .. 27 Long
  public static final int ARRAY = 32; // + the element type
  static final int BOOLEAN = BOX + 4;
  static final int CHARACTER = BOX + 5;
  static final int FLOAT = BOX + 6;
  static final int DOUBLE = BOX + 7;
  static final int BYTE = BOX + 8;
  static final int SHORT = BOX + 9;
  static final int INTEGER = BOX + 10;
  static final int LONG = BOX + 11;

  public static String text(Object o) {
    int k = JIntrinsics.kind(o);
    if (k == NULL) return "null";
    if (k == TEXT) return (String) o;
    if (k == OBJECT) return JIntrinsics.toText(o);
    if (k == BUILDER) return ((String[]) o)[0];
    if (k == VECTOR) return vectorText((Vector) o);
    if (k >= BOX && k < ARRAY) return boxText(o, k);
    String hash = "@" + Integer.toHexString(JIntrinsics.identity(o));
    if (k >= ARRAY) return "[" + "ZCFDBSIJ".charAt(k - ARRAY - 4) + hash;
    if (k == REFERENCES) return "[Ljava.lang.Object;" + hash;
    return "java.lang.Object" + hash;
  }

  /** Java's Object.toString: the class name and a hash, here the object's handle. */
  public static String defaultText(Object o) {
    return JIntrinsics.className(o) + "@" + Integer.toHexString(JIntrinsics.identity(o));
  }

  private static String vectorText(Vector v) {
    String s = "[";
    int n = v.size();
    for (int i = 0; i < n; i++) {
      if (i > 0) s += ", ";
      s += text(v.get(i));
    }
    return s + "]";
  }

  static String boxText(Object o, int k) {
    switch (k) {
      case BOOLEAN:
        return ((boolean[]) o)[0] ? "true" : "false";
      case CHARACTER:
        return "" + ((char[]) o)[0];
      case FLOAT:
        return "" + ((float[]) o)[0];
      case DOUBLE:
        return "" + ((double[]) o)[0];
      case BYTE:
        return "" + ((byte[]) o)[0];
      case SHORT:
        return "" + ((short[]) o)[0];
      case INTEGER:
        return "" + ((int[]) o)[0];
      default:
        return "" + ((long[]) o)[0];
    }
  }

  /**
   * Object.equals on a receiver of any kind: boxes and texts by value, objects (the program's and
   * the library classes') by their equals(Object), anything else by identity.
   */
  public static boolean equal(Object a, Object b) {
    int k = JIntrinsics.kind(a);
    if (k == TEXT) return JIntrinsics.kind(b) == TEXT && JIntrinsics.textEqual((String) a, (String) b);
    if (k == OBJECT) return JIntrinsics.equalsOf(a, b);
    if (k < BOX || k >= ARRAY) return a == b;
    if (JIntrinsics.kind(b) != k) return false;
    if (k == DOUBLE || k == LONG) return bits(a, k) == bits(b, k);
    return (int) bits(a, k) == (int) bits(b, k);
  }

  /** A box's value as Java's equals compares it: floats and doubles by their canonical bits. */
  static long bits(Object o, int k) {
    switch (k) {
      case BOOLEAN:
        return ((boolean[]) o)[0] ? 1 : 0;
      case CHARACTER:
        return ((char[]) o)[0];
      case FLOAT:
        float f = ((float[]) o)[0];
        return f != f ? 0x7fc00000 : ((int[]) (Object) o)[0];
      case DOUBLE:
        double d = ((double[]) o)[0];
        return d != d ? 0x7ff8000000000000L : ((long[]) (Object) o)[0];
      case BYTE:
        return ((byte[]) o)[0];
      case SHORT:
        return ((short[]) o)[0];
      case INTEGER:
        return ((int[]) o)[0];
      default:
        return ((long[]) o)[0];
    }
  }

  /** Object.hashCode on any receiver: Java's for texts and boxes, an object's own hashCode(). */
  public static int hash(Object o) {
    int k = JIntrinsics.kind(o);
    if (k == TEXT) return JIntrinsics.textHash((String) o);
    if (k == OBJECT) return JIntrinsics.hashOf(o);
    if (k == BOOLEAN) return ((boolean[]) o)[0] ? 1231 : 1237;
    if (k == DOUBLE || k == LONG) {
      long v = bits(o, k);
      return (int) (v ^ (v >>> 32));
    }
    if (k >= BOX && k < ARRAY) return (int) bits(o, k);
    return JIntrinsics.identity(o);
  }

  /** What a reference names, for the library classes: the kind codes above. */
  public static int kindOf(Object o) {
    return JIntrinsics.kind(o);
  }

  /** hashCode() of a class without one: its identity, the same on every run. */
  public static int identityHash(Object o) {
    return JIntrinsics.identity(o);
  }

  /** Objects.equals: both null, or a.equals(b). */
  public static boolean same(Object a, Object b) {
    return a == b || (a != null && equal(a, b));
  }

  /**
   * Comparable.compareTo for any receiver: texts and boxes as Java compares them (doubles and
   * floats as Double.compare does), objects through their compareTo.
   */
  @SuppressWarnings("unchecked")
  public static int compare(Object a, Object b) {
    if (a == null || b == null) Fail.thrown("java.lang.NullPointerException", null);
    int k = JIntrinsics.kind(a);
    if (k == INTEGER && JIntrinsics.kind(b) == INTEGER) {
      int x = ((int[]) a)[0];
      int y = ((int[]) b)[0];
      return x < y ? -1 : x == y ? 0 : 1;
    }
    if (k == TEXT) {
      if (JIntrinsics.kind(b) != TEXT) Fail.thrown("java.lang.ClassCastException", null);
      return JIntrinsics.textCompare((String) a, (String) b);
    }
    if (k == OBJECT) return ((Comparable<Object>) a).compareTo(b);
    if (k == DOUBLE) return Double.compare(((double[]) a)[0], ((double[]) b)[0]);
    if (k == FLOAT) return Float.compare(((float[]) a)[0], ((float[]) b)[0]);
    if (k == LONG) return Long.compare(((long[]) a)[0], ((long[]) b)[0]);
    if (k >= BOX && k < ARRAY) {
      int x = (int) bits(a, k);
      int y = (int) bits(b, k);
      // Character, Short and Byte return the difference, Integer and Boolean -1, 0 or 1.
      if (k == CHARACTER || k == SHORT || k == BYTE) return x - y;
      return x < y ? -1 : x == y ? 0 : 1;
    }
    Fail.thrown("java.lang.ClassCastException", "the value cannot be compared");
    return 0;
  }
}
