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
  static final int REFERENCES = 5;
  static final int BOX = 16; // + the element type: 20 Boolean .. 27 Long
  static final int ARRAY = 32; // + the element type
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

  /** Object.equals as the library classes have it: boxes and texts by value, else identity. */
  public static boolean equal(Object a, Object b) {
    int k = JIntrinsics.kind(a);
    if (k == TEXT) return JIntrinsics.kind(b) == TEXT && ((String) a).equals((String) b);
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

  /** Object.hashCode as the library classes have it; other objects give their identity. */
  public static int hash(Object o) {
    int k = JIntrinsics.kind(o);
    if (k == TEXT) return ((String) o).hashCode();
    if (k == BOOLEAN) return ((boolean[]) o)[0] ? 1231 : 1237;
    if (k == DOUBLE || k == LONG) {
      long v = bits(o, k);
      return (int) (v ^ (v >>> 32));
    }
    if (k >= BOX && k < ARRAY) return (int) bits(o, k);
    return JIntrinsics.identity(o);
  }
}
